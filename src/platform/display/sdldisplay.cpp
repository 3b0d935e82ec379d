#include "sdldisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::display {

namespace {

// Starts SDL's video on an X11 or Wayland server and nothing else; false with *error set.
bool InitRealVideo(std::string* error) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("No display could be opened: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
    *error = std::string("No display could be opened: no X11 or Wayland server (driver ") +
             (driver ? driver : "none") + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  return true;
}

int MapKey(SDL_Keycode k) {
  if (k >= 32 && k < 127) return static_cast<int>(k);  // printable: its unshifted character
  if (k >= SDLK_F1 && k <= SDLK_F12) return kKeyF1 + static_cast<int>(k - SDLK_F1);
  switch (k) {
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN: return kKeyEnter;
    case SDLK_KP_ENTER: return kKeyPadEnter;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_DELETE: return kKeyDelete;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_HOME: return kKeyHome;
    case SDLK_END: return kKeyEnd;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_INSERT: return kKeyInsert;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kKeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kKeyCtrl;
    case SDLK_LALT:
    case SDLK_RALT: return kKeyAlt;
    case SDLK_CAPSLOCK: return kKeyCapsLock;
    default: return kKeyNone;
  }
}

unsigned MapMods(Uint16 m) {
  unsigned mods = 0;
  if (m & KMOD_SHIFT) mods |= kModShift;
  if (m & KMOD_CTRL) mods |= kModCtrl;
  if (m & KMOD_ALT) mods |= kModAlt;
  return mods;
}

int MapButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return kButton1;
    case SDL_BUTTON_RIGHT: return kButton2;
    case SDL_BUTTON_MIDDLE: return kButton3;
    default: return 0;
  }
}

// Rectangles in one update of the window; a picture changed in more places goes out as the
// one rectangle around them all.
constexpr size_t kMaxUpdateRects = 64;

class SdlDisplay final : public Display {
 public:
  ~SdlDisplay() override {
    if (window_) SDL_DestroyWindow(window_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool Open(LONG width, LONG height, std::string* error) {
    if (!InitRealVideo(error)) return false;
    initialised_ = true;
    // The desktop is drawn in software; the window's own pels take it as it is. On X11 they are
    // the server's image of the window, updated rectangle by rectangle (shared memory where the
    // server offers it), never a GL texture: without a GPU that would run every update through
    // a software GL rasteriser. (Wayland has no such image: SDL makes the window's pels itself.)
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow("CvL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) {
      *error = std::string("No display could be opened: ") + SDL_GetError();
      return false;
    }
    if (!SDL_GetWindowSurface(window_)) {
      *error = std::string("No display could be opened: ") + SDL_GetError();
      return false;
    }
    wake_event_ = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    desktop_ = gpi::Surface(width, height);
    Present(gpi::Region(desktop_.Bounds()));
    return true;
  }

  gpi::Surface& Desktop() override { return desktop_; }

  void Present(const gpi::Region& changed) override {
    // The window's pels: made again by SDL after the window changed size.
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (window == nullptr) return;
    gpi::Region r = changed;
    r.Intersect(desktop_.Bounds());
    r.Intersect(RECTL{0, desktop_.Height() - window->h, window->w, desktop_.Height()});
    if (r.IsEmpty()) return;
    const LONG h = desktop_.Height();
    if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) != 0) return;
    std::vector<SDL_Rect> rects;
    for (const RECTL& rc : r.Rects()) {
      const SDL_Rect area{rc.xLeft, h - rc.yTop, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom};
      // Desktop rows run bottom first, the window's top first.
      for (int row = 0; row < area.h; ++row) {
        const uint32_t* src = desktop_.Row(rc.yTop - 1 - row) + rc.xLeft;
        char* dst = static_cast<char*>(window->pixels) +
                    static_cast<ptrdiff_t>(area.y + row) * window->pitch +
                    static_cast<ptrdiff_t>(area.x) * window->format->BytesPerPixel;
        if (window->format->format == SDL_PIXELFORMAT_RGB888)  // 0x00RRGGBB, as the desktop
          std::memcpy(dst, src, static_cast<size_t>(area.w) * 4);
        else
          SDL_ConvertPixels(area.w, 1, SDL_PIXELFORMAT_RGB888, src, area.w * 4,
                            window->format->format, dst, window->pitch);
      }
      rects.push_back(area);
    }
    if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
    if (rects.size() > kMaxUpdateRects) {
      const RECTL b = r.BoundingBox();
      rects.assign(1, SDL_Rect{b.xLeft, h - b.yTop, b.xRight - b.xLeft, b.yTop - b.yBottom});
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

  bool PollEvent(RawEvent* event) override {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type != wake_event_ && Translate(e, event)) return true;
    return false;
  }

  bool WaitEvent(RawEvent* event, int timeout_ms) override {
    SDL_Event e;
    const Uint32 start = SDL_GetTicks();
    for (;;) {
      int left = timeout_ms;
      if (timeout_ms >= 0) {
        const int spent = static_cast<int>(SDL_GetTicks() - start);
        left = spent >= timeout_ms ? 0 : timeout_ms - spent;
      }
      const int got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, left);
      if (!got) return false;
      if (e.type == wake_event_) return false;  // Wake(): back to the caller without an event
      if (Translate(e, event)) return true;
      if (timeout_ms >= 0 && left == 0) return false;
    }
  }

  void Wake() override {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = wake_event_;
    SDL_PushEvent(&e);
  }

  const char* Name() const override { return "sdl2"; }

 private:
  // Whether a window manager looks after the keyboard focus: on X11 one that follows the usual
  // conventions names itself on the root window; a Wayland compositor always does.
  bool WindowManagerRuns() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    ::Display* x = info.info.x11.display;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW,
                                      &type, &format, &items, &left, &data);
    if (data != nullptr) XFree(data);
    return rc == Success && type == XA_WINDOW && items == 1;
  }

  // A click on the window takes the keyboard when nobody else hands it over: without a window
  // manager the focus stays where the last window that had it left it (nowhere, once that
  // window is gone), and the keys would never reach this one again.
  void TakeFocusOnClick() {
    if (SDL_GetKeyboardFocus() == window_ || WindowManagerRuns()) return;
    SDL_SetWindowInputFocus(window_);
  }

  // The whole picture again, after the server lost the window's pels.
  void ShowAll() {
    if (SDL_GetWindowSurface(window_) != nullptr) SDL_UpdateWindowSurface(window_);
  }

  LONG FlipY(int y) const { return desktop_.Height() - 1 - y; }

  bool Translate(const SDL_Event& e, RawEvent* out) {
    RawEvent ev;
    switch (e.type) {
      case SDL_QUIT:
        ev.type = RawEventType::Quit;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          const LONG w = std::max(1, e.window.data1), h = std::max(1, e.window.data2);
          if (w == desktop_.Width() && h == desktop_.Height()) return false;
          desktop_.Resize(w, h);
          ev.type = RawEventType::Resize;
          ev.width = w;
          ev.height = h;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          ShowAll();
          return false;
        } else {
          return false;
        }
        break;
      case SDL_MOUSEMOTION:
        ev.type = RawEventType::MouseMove;
        ev.x = e.motion.x;
        ev.y = FlipY(e.motion.y);
        ev.buttons = ((e.motion.state & SDL_BUTTON_LMASK) ? 1u : 0u) |
                     ((e.motion.state & SDL_BUTTON_RMASK) ? 2u : 0u) |
                     ((e.motion.state & SDL_BUTTON_MMASK) ? 4u : 0u);
        ev.modifiers = MapMods(SDL_GetModState());
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        ev.type = e.type == SDL_MOUSEBUTTONDOWN ? RawEventType::MouseDown : RawEventType::MouseUp;
        if (e.type == SDL_MOUSEBUTTONDOWN) TakeFocusOnClick();
        ev.button = MapButton(e.button.button);
        if (!ev.button) return false;
        ev.x = e.button.x;
        ev.y = FlipY(e.button.y);
        ev.modifiers = MapMods(SDL_GetModState());
        break;
      case SDL_MOUSEWHEEL: {
        ev.type = RawEventType::MouseWheel;
        ev.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        ev.x = mx;
        ev.y = FlipY(my);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        ev.type = e.type == SDL_KEYDOWN ? RawEventType::KeyDown : RawEventType::KeyUp;
        ev.key = MapKey(e.key.keysym.sym);
        ev.modifiers = MapMods(e.key.keysym.mod);
        ev.repeat = e.key.repeat != 0;
        if (e.type == SDL_KEYDOWN) {
          // The text a key produces arrives as a separate event right behind it; join them.
          SDL_PumpEvents();
          SDL_Event t;
          if (SDL_PeepEvents(&t, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
              t.type == SDL_TEXTINPUT) {
            SDL_PeepEvents(&t, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            ev.text = t.text.text;
          }
        }
        break;
      case SDL_TEXTINPUT:  // text without a key of its own (input methods)
        ev.type = RawEventType::KeyDown;
        ev.key = kKeyNone;
        ev.text = e.text.text;
        ev.modifiers = MapMods(SDL_GetModState());
        break;
      default:
        return false;
    }
    if (out) *out = std::move(ev);
    return true;
  }

  bool initialised_ = false;  // SDL's video was started by Open
  SDL_Window* window_ = nullptr;
  Uint32 wake_event_ = 0;
  gpi::Surface desktop_;
};

}  // namespace

std::unique_ptr<Display> OpenSdlDisplay(LONG width, LONG height, std::string* error) {
  std::string local;
  if (!error) error = &local;
  auto d = std::make_unique<SdlDisplay>();
  if (!d->Open(width, height, error)) return nullptr;
  return d;
}

bool ProbeSdlDisplay(std::string* error) {
  // An X server is asked directly, without starting SDL's video: that would make and drop
  // windows of its own, which other clients of the server (a test's xdotool) may trip over.
  const char* x11 = std::getenv("DISPLAY");
  if (x11 != nullptr && *x11 != '\0') {
    ::Display* display = XOpenDisplay(nullptr);
    if (display != nullptr) {
      XCloseDisplay(display);
      return true;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == '\0') {
      *error = std::string("No display could be opened: no X server answers on ") + x11 + ".";
      return false;
    }
  }
  // A Wayland session: SDL finds out when the window opens.
  return true;
}

}  // namespace platform::display
