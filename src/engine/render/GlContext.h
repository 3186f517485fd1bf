#pragma once

namespace bd {

// What a window needs to know of the GL context it made, without GL's headers.

/// The current context's version as major * 10 + minor (33 for OpenGL 3.3).
int GlContextVersion();
/// The version the renderer needs, in the same form: 33 (OpenGL 3.3 core) on the desktop,
/// 30 (OpenGL ES 3.0, what WebGL 2 is) in the browser build.
int GlVersionNeeded();
/// Whether the renderer is built for OpenGL ES (the browser) rather than desktop OpenGL.
bool GlIsEs();
/// "OpenGL" or "OpenGL ES", for messages.
const char* GlApiName();
/// Waits until every GL command issued so far has been carried out.
void GlFinish();

/// Keeps a software driver to one frame in flight: called after each swap, it waits until the
/// frame before the one just swapped has been drawn. The game then works out the next frame
/// while the driver draws the last, as with a display, without frames piling up in memory.
class GlFrameFence {
 public:
  GlFrameFence() = default;
  ~GlFrameFence();
  GlFrameFence(const GlFrameFence&) = delete;
  GlFrameFence& operator=(const GlFrameFence&) = delete;

  void AfterSwap();

 private:
  void* previous = nullptr;  // the fence behind the frame swapped before (a GLsync)
};

}  // namespace bd
