#pragma once

// The GL entry points the renderer uses: OpenGL 3.3 core through libepoxy on the desktop,
// OpenGL ES 3.0 (what WebGL 2 offers) in the browser build, chosen by BELTDROP_GLES. The
// renderer keeps to the calls, formats and shader features both have, so there is one path.
#if defined(BELTDROP_GLES)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace bd {

// The context version the renderer needs, as major * 10 + minor.
#if defined(BELTDROP_GLES)
inline constexpr int kGlVersionNeeded = 30;
inline constexpr const char* kGlApiName = "OpenGL ES";
/// WebGL 2 is OpenGL ES 3.0; the browser makes a context only when it offers that.
inline int GlContextVersion() { return 30; }
#else
inline constexpr int kGlVersionNeeded = 33;
inline constexpr const char* kGlApiName = "OpenGL";
/// The current context's version as major * 10 + minor.
inline int GlContextVersion() { return epoxy_gl_version(); }
#endif

}  // namespace bd
