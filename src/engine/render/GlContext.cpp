/*
 * Reports which GL flavour and version the build runs on and needs, and paces frames with a fence
 * left after each swap.
 */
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

GlFrameFence::~GlFrameFence() {
  if (previous != nullptr) glDeleteSync(static_cast<GLsync>(previous));
}

void GlFrameFence::AfterSwap() {
  if (previous != nullptr) {
    auto fence = static_cast<GLsync>(previous);
    constexpr GLuint64 kSecond = 1000000000;
    GLenum waited = GL_TIMEOUT_EXPIRED;
    // Waits in slices of one second, ten at most, so a stuck driver cannot block here forever.
    for (int second = 0; second < 10 && waited == GL_TIMEOUT_EXPIRED; ++second)
      waited = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
    if (waited == GL_WAIT_FAILED || waited == GL_TIMEOUT_EXPIRED) glFinish();  // as before the fence
    glDeleteSync(fence);
  }
  // This fence lies behind the frame just swapped, and the next call waits on it; the flush makes
  // sure it reaches the driver.
  previous = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
}

}  // namespace bd
