/*
 * Creates a hidden window with a current GL context and owns both until destruction. `Create` sets
 * up the video subsystem, context attributes, window and context in that order, because the later
 * steps build on the earlier ones, and returns null when it cannot get a usable context. `Present`
 * and `Finish` both end in `GlFinish`, so issued GL work is done when they return.
 */
#include "engine/window/OffscreenGl.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/render/GlContext.h"

namespace bd {

void RequestCoreGlContextInternal() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

std::unique_ptr<OffscreenGl> OffscreenGl::Create(glm::ivec2 size) {
  if (size.x <= 0 || size.y <= 0) {
    Log::Error("GL: offscreen size {} x {} is not drawable", size.x, size.y);
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Warning("GL: no video driver ({}); nothing can be drawn", SDL_GetError());
    return nullptr;
  }
  RequestCoreGlContextInternal();
  SDL_Window* window =
      SDL_CreateWindow("Beltdrop offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.x, size.y,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    Log::Warning("GL: no window for a GL context ({})", SDL_GetError());
    // No `OffscreenGl` exists yet to clean up, so the early exits undo by hand what has succeeded,
    // newest first.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    Log::Warning("GL: no OpenGL 3.3 core context ({})", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(0);  // tests and benchmarks never wait for a display

  // From here the destructor releases everything, so the version check below can simply return
  // null.
  std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
  gl->window = window;
  gl->context = context;
  int width = size.x, height = size.y;
  SDL_GL_GetDrawableSize(window, &width, &height);
  gl->size = glm::ivec2(width, height);
  // The version is major times ten plus minor, so 33 means 3.3.
  if (GlContextVersion() < 33) {
    Log::Warning("GL: the context offers OpenGL {}.{}, 3.3 is needed", GlContextVersion() / 10,
                 GlContextVersion() % 10);
    return nullptr;
  }
  return gl;
}

OffscreenGl::~OffscreenGl() {
  // The context goes before the window it was made for; the subsystem quit comes last and pairs
  // with the init in `Create`.
  if (context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
  if (window != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OffscreenGl::Present() {
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
  GlFinish();
}

void OffscreenGl::Finish() { GlFinish(); }

}  // namespace bd
