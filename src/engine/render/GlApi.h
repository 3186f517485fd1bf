#pragma once

// The GL entry points and the context version the renderer needs: on the desktop an OpenGL
// 3.3 core context through libepoxy's loader, in the browser WebGL 2 (OpenGL ES 3.0), whose
// functions emscripten links directly. Chosen when the game is built.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace bd {

#ifdef __EMSCRIPTEN__
// Desktop-only calls the renderer still makes; in WebGL 2 they do nothing (a buffer texture
// stays empty) until the renderer's data moves to a path WebGL 2 has.
#ifndef GL_TEXTURE_BUFFER
#define GL_TEXTURE_BUFFER 0x8C2A
inline void glTexBuffer(GLenum, GLenum, GLuint) {}
#endif
inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }

inline constexpr int kGlVersionNeeded = 30;
inline constexpr const char* kGlApiName = "OpenGL ES";
/// WebGL 2 is OpenGL ES 3.0; a context is only made when the browser offers it.
inline int GlContextVersion() { return 30; }
#else
inline constexpr int kGlVersionNeeded = 33;
inline constexpr const char* kGlApiName = "OpenGL";
/// The current context's version as major * 10 + minor.
inline int GlContextVersion() { return epoxy_gl_version(); }
#endif

}  // namespace bd
