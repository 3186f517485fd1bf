#include "engine/render/GlContext.h"

#include "engine/render/GlApi.h"

namespace bd {

#if defined(BELTDROP_GLES)
// A browser makes a WebGL 2 context only when it offers one, and WebGL 2 is OpenGL ES 3.0.
int GlContextVersion() { return 30; }
int GlVersionNeeded() { return 30; }
bool GlIsEs() { return true; }
const char* GlApiName() { return "OpenGL ES"; }
#else
int GlContextVersion() { return epoxy_gl_version(); }
int GlVersionNeeded() { return 33; }
bool GlIsEs() { return false; }
const char* GlApiName() { return "OpenGL"; }
#endif

void GlFinish() { glFinish(); }

}  // namespace bd
