#pragma once

// The GL entry points the renderer uses: OpenGL 3.3 core through libepoxy on the desktop,
// OpenGL ES 3.0 (what WebGL 2 offers) in the browser build, chosen by BELTDROP_GLES. The
// renderer keeps to the calls, formats and shader features both have, so there is one path.
#if defined(BELTDROP_GLES)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
