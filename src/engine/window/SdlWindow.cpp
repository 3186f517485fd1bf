#include "engine/window/SdlWindow.h"

#include "engine/window/OffscreenGl.h"

#include <SDL.h>

#include <optional>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"

namespace bd {
namespace {

SDL_Window* AsWindow(void* window) { return static_cast<SDL_Window*>(window); }

// SDL's drivers that draw nowhere a player could see; they count as a display only when the
// environment asks for them by name (tests render under "offscreen").
bool IsStandInDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

[[maybe_unused]] bool HasEnvironment(const char* name) {  // unused where there are no display variables
  const char* value = SDL_getenv(name);
  return value != nullptr && *value != '\0';
}

bool RequestedByEnvironment(std::string_view driver) {
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  return requested != nullptr && std::string_view(requested).find(driver) != std::string_view::npos;
}

std::optional<Key> MapKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_s:
      return Key::S;
    case SDLK_h:
      return Key::H;
    case SDLK_y:
      return Key::Y;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_F1:
      return Key::F1;
    default:
      return std::nullopt;
  }
}

// Every canvas and camera below `transform`, active or not, so one that shows later already
// has the right size.
void ShareSize(Transform& transform, glm::vec2 size) {
  for (const auto& component : transform.Owner().ComponentsInternal()) {
    if (!component->IsAlive()) continue;
    if (auto* canvas = dynamic_cast<Canvas*>(component.get())) {
      if (canvas->ScreenSize() != size) canvas->SetScreenSize(size);
    } else if (auto* camera = dynamic_cast<Camera*>(component.get())) {
      if (camera->ViewportSize() != size) camera->SetViewportSize(size);
    }
  }
  for (Transform* child : transform.Children()) ShareSize(*child, size);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options) {
  if (options.size.x < 1 || options.size.y < 1) {
    Log::Error("WINDOW: size {} x {} is not a window size", options.size.x, options.size.y);
    return nullptr;
  }
#if defined(__linux__)
  // Without these the desktop drivers cannot connect, and trying them prints noise of their
  // own; a console display (kmsdrm) can still be asked for by SDL_VIDEODRIVER.
  if (!HasEnvironment("SDL_VIDEODRIVER") && !HasEnvironment("DISPLAY") &&
      !HasEnvironment("WAYLAND_DISPLAY")) {
    Log::Info("WINDOW: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless");
    return nullptr;
  }
#endif
  // Ctrl+C and SIGTERM take the application's own quit path, windowed or not.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A click that focuses the window also presses what it lands on.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Info("WINDOW: no display ({}); running headless", SDL_GetError());
    return nullptr;
  }
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (IsStandInDriver(driver) && !RequestedByEnvironment(driver)) {
    Log::Info("WINDOW: only SDL's '{}' driver, which shows nothing; running headless", driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }

  RequestCoreGlContextInternal();

  std::unique_ptr<SdlWindow> opened(new SdlWindow());
  SDL_Window* window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.size.x,
                       options.size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    Log::Info("WINDOW: cannot open a window on '{}' ({}); running headless", driver, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  opened->window = window;  // from here the destructor cleans up
  opened->standInDriver = IsStandInDriver(driver);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    Log::Info("WINDOW: no {} {}.{} context on '{}' ({}); running headless", GlApiName(),
              GlVersionNeeded() / 10, GlVersionNeeded() % 10, driver, SDL_GetError());
    return nullptr;
  }
  opened->context = context;
  SDL_GL_MakeCurrent(window, context);
  if (GlContextVersion() < GlVersionNeeded()) {
    Log::Info("WINDOW: the context offers {} {}.{}, {}.{} is needed; running headless", GlApiName(),
              GlContextVersion() / 10, GlContextVersion() % 10, GlVersionNeeded() / 10,
              GlVersionNeeded() % 10);
    return nullptr;
  }
  // Adaptive vsync where offered (a late frame shows at once instead of waiting a whole refresh).
  opened->vsync = options.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!opened->vsync) SDL_GL_SetSwapInterval(0);
  opened->RefreshDrawableSize();
  const glm::ivec2 size = opened->WindowSize();
  Log::Info("WINDOW: {} x {} ({} x {} pixels) on '{}', {} {}.{}, vsync {}", size.x, size.y,
            opened->drawable.x, opened->drawable.y, driver, GlApiName(), GlContextVersion() / 10,
            GlContextVersion() % 10, opened->vsync ? "on" : "off");
  return opened;
}

SdlWindow::~SdlWindow() {
  frameFence.reset();  // while the context is there
  if (context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
  if (window != nullptr) {
    SDL_DestroyWindow(AsWindow(window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

glm::ivec2 SdlWindow::WindowSize() const {
  int width = 1, height = 1;
  SDL_GetWindowSize(AsWindow(window), &width, &height);
  return {std::max(width, 1), std::max(height, 1)};
}

std::string SdlWindow::DriverName() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr ? driver : "";
}

void SdlWindow::RefreshDrawableSize() {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(AsWindow(window), &width, &height);
  // A minimised window may report no size at all; the layout keeps the last real one.
  if (width > 0 && height > 0) drawable = {width, height};
}

glm::vec2 SdlWindow::ToPointer(float x, float y) const {
  const glm::vec2 scale = glm::vec2(drawable) / glm::vec2(WindowSize());
  // The centre of the pixel under the mouse, counted from the bottom.
  return {(x + 0.5f) * scale.x, static_cast<float>(drawable.y) - (y + 0.5f) * scale.y};
}

glm::vec2 SdlWindow::TouchToPointer(float x, float y) const {
  return {x * static_cast<float>(drawable.x), (1.0f - y) * static_cast<float>(drawable.y)};
}

void SdlWindow::SetPaused(Engine& engine, bool value) {
  if (paused == value) return;
  paused = value;
  engine.SetPaused(value);
}

bool SdlWindow::PumpEvents(Engine& engine) {
  Input& input = engine.GetInput();
  const Uint32 windowId = SDL_GetWindowID(AsWindow(window));
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        open = false;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        SetPaused(engine, true);
        break;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(engine, false);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID != windowId) break;
        switch (event.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            engine.SetFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            engine.SetFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            SetPaused(engine, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            SetPaused(engine, false);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            open = false;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events that SDL makes up from touches are handled as the touches themselves.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        if (pointerOwner != PointerOwner::None) break;
        pointerOwner = PointerOwner::Mouse;
        input.FeedPointerDown(
            ToPointer(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        if (pointerOwner != PointerOwner::Mouse) break;
        pointerOwner = PointerOwner::None;
        input.FeedPointerUp(
            ToPointer(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || pointerOwner == PointerOwner::Touch) break;
        input.FeedPointerMove(
            ToPointer(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
      case SDL_FINGERDOWN:
        if (pointerOwner != PointerOwner::None) break;  // only the first finger is the pointer
        pointerOwner = PointerOwner::Touch;
        touchFinger = event.tfinger.fingerId;
        input.FeedPointerDown(TouchToPointer(event.tfinger.x, event.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (pointerOwner != PointerOwner::Touch || event.tfinger.fingerId != touchFinger) break;
        pointerOwner = PointerOwner::None;
        input.FeedPointerUp(TouchToPointer(event.tfinger.x, event.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (pointerOwner != PointerOwner::Touch || event.tfinger.fingerId != touchFinger) break;
        input.FeedPointerMove(TouchToPointer(event.tfinger.x, event.tfinger.y));
        break;
      case SDL_KEYDOWN:
        if (event.key.repeat != 0) break;  // a held key is one press
        if (std::optional<Key> key = MapKey(event.key.keysym.sym)) input.FeedKeyDown(*key);
        break;
      case SDL_KEYUP:
        if (std::optional<Key> key = MapKey(event.key.keysym.sym)) input.FeedKeyUp(*key);
        break;
      default:
        break;
    }
  }
  RefreshDrawableSize();
  ShareDrawableSize(engine);
  return open;
}

void SdlWindow::ShareDrawableSize(Engine& engine) {
  if (auto* renderer = engine.FindSystem<Renderer>();
      renderer != nullptr && renderer->FramebufferSize() != drawable)
    renderer->SetFramebufferSize(drawable);
  // Walking every object costs a good part of a millisecond with a thousand cars, so the
  // scene is walked only when something that could add a canvas or camera changed.
  Scene* scene = engine.ActiveScene();
  SharedWith now{drawable, scene, 0.0, 0};
  if (scene != nullptr) {
    now.sceneLoadedAt = engine.GetTime().Now() - engine.GetTime().TimeSinceSceneLoad();
    now.objects = scene->ObjectCount();
  }
  if (now == sharedWith) return;
  sharedWith = now;
  if (scene == nullptr) return;
  const glm::vec2 size(drawable);
  for (Transform* root : scene->Roots()) ShareSize(*root, size);
}

void SdlWindow::Present() {
  SDL_GL_SwapWindow(AsWindow(window));
  // A window's swap waits for the display. The stand-in drivers' swap does not, and a
  // software GL driver then queues frame after frame: hundreds of megabytes within a minute.
  // Waiting here for the frame before this one keeps such runs to one frame in flight, as on
  // a display: the next frame is worked out while this one is drawn.
  if (!standInDriver) return;
  if (frameFence == nullptr) frameFence = std::make_unique<GlFrameFence>();
  frameFence->AfterSwap();
}

}  // namespace bd
