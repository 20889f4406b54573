#include "platform/ui/PlatformWindow.h"

#include "platform/ui/PlatformKeys.h"

#include <SDL.h>

namespace Platform {
namespace {

// SDL's button mask (left, middle, right, X1, X2) in our bit order.
uint32_t ButtonsFromSdlMask(uint32_t mask)
{
    uint32_t buttons = 0;
    for (uint32_t index = SDL_BUTTON_LEFT; index <= SDL_BUTTON_X2; ++index) {
        if (mask & SDL_BUTTON(index)) buttons |= MouseButtonFromSdl(index);
    }
    return buttons;
}

} // namespace

bool StartVideo()
{
    // An ordinary window does not hold off the screen saver (SDL's default is to).
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without a display SDL falls back on drivers that show nothing; a window there would run
    // unseen and could never be closed, so they are used only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool unseen =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (unseen && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("No display to open a window on");
        return false;
    }
    return true;
}

void StopVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window::~Window()
{
    Destroy();
}

bool Window::Create(const char* title, int clientWidth, int clientHeight, uint32_t flags)
{
    if (mWindow || clientWidth <= 0 || clientHeight <= 0) return false;
    if (!StartVideo()) return false;
    Uint32 sdlFlags = SDL_WINDOW_HIDDEN;
    if (flags & kOpenGL) sdlFlags |= SDL_WINDOW_OPENGL;
    if (flags & kResizable) sdlFlags |= SDL_WINDOW_RESIZABLE;
    mWindow = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               clientWidth, clientHeight, sdlFlags);
    if (!mWindow) {
        StopVideo();
        return false;
    }
    mWindowId = SDL_GetWindowID(mWindow);
    mButtons = 0;
    mCaptured = false;
    mAcceptDrops = false;
    mInDrop = false;
    mDropTaken = false;
    mQuitSent = false;
    return true;
}

void Window::Destroy()
{
    if (!mWindow) return;
    SetCapture(false);
    SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    mWindowId = 0;
    mDropPath.clear();
    StopVideo();
}

void Window::Show()
{
    if (mWindow) SDL_ShowWindow(mWindow);
}

void Window::SetTitle(const char* title)
{
    if (mWindow) SDL_SetWindowTitle(mWindow, title ? title : "");
}

bool Window::SetIcon(const uint8_t* rgba, int width, int height)
{
    if (!mWindow || !rgba || width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
    // SDL copies the pixels into the window manager's property; the surface only borrows them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(mWindow, surface);
    SDL_FreeSurface(surface);
    return true;
}

void Window::SetMinimumSize(int width, int height)
{
    if (mWindow && width > 0 && height > 0) SDL_SetWindowMinimumSize(mWindow, width, height);
}

bool Window::GetMinimumSize(int& width, int& height) const
{
    if (!mWindow) return false;
    SDL_GetWindowMinimumSize(mWindow, &width, &height);
    return true;
}

bool Window::GetClientSize(int& width, int& height) const
{
    if (!mWindow) return false;
    SDL_GetWindowSize(mWindow, &width, &height);
    return true;
}

bool Window::GetPosition(int& x, int& y) const
{
    if (!mWindow) return false;
    SDL_GetWindowPosition(mWindow, &x, &y);
    return true;
}

bool Window::PollEvent(Event& event)
{
    if (!mWindow) return false;
    SDL_Event sdlEvent;
    while (SDL_PollEvent(&sdlEvent)) {
        if (Translate(sdlEvent, event)) return true;
    }
    return false;
}

bool Window::QuitRequested()
{
    if (!mWindow) return false;
    SDL_PumpEvents();
    SDL_Event sdlEvent;
    if (SDL_PeepEvents(&sdlEvent, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
    // A close of our window comes before the quit SDL adds for it.
    SDL_Event windowEvents[64];
    const int count = SDL_PeepEvents(windowEvents, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (windowEvents[i].window.windowID == mWindowId && windowEvents[i].window.event == SDL_WINDOWEVENT_CLOSE)
            return true;
    return false;
}

void Window::SetCapture(bool capture)
{
    if (capture == mCaptured) return;
    // SDL refuses while no window has the keyboard focus; the request is still ours to keep, and
    // SDL captures by itself while a button is held.
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    mCaptured = capture;
}

bool Window::Translate(const SDL_Event& e, Event& event)
{
    event = Event();
    // Events carry id 0 when SDL knows no window for them (no focus, a drop onto the program).
    auto ours = [this](Uint32 windowId) { return windowId == mWindowId || windowId == 0; };

    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (!ours(e.key.windowID)) return false;
        const SDL_Keysym& sym = e.key.keysym;
        event.key = KeyCodeFromSdl(sym.scancode, sym.sym, sym.mod);
        if (event.key == kKeyNone) return false;
        event.kind = e.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        event.modifiers = KeyModifiersFromSdl(sym.mod);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!ours(e.button.windowID) || e.button.which == SDL_TOUCH_MOUSEID) return false;
        const uint32_t button = MouseButtonFromSdl(e.button.button);
        if (button == 0) return false;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            mButtons |= button;
            SetCapture(true);
            // Rapid presses alternate press and double-click, as on a window that asks for them.
            const bool second = e.button.clicks >= 2 && e.button.clicks % 2 == 0;
            event.kind = second ? EventKind::DoubleClick : EventKind::ButtonDown;
        } else {
            mButtons &= ~button;
            SetCapture(false);
            event.kind = EventKind::ButtonUp;
        }
        event.modifiers = MouseModifiersFromSdl(SDL_GetModState());
        event.buttons = mButtons;
        event.x = float(e.button.x);
        event.y = float(e.button.y);
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (!ours(e.motion.windowID) || e.motion.which == SDL_TOUCH_MOUSEID) return false;
        // The held buttons come from SDL with each move, so a release we never saw (over another
        // program's window) cannot leave a button or the capture stuck.
        mButtons = ButtonsFromSdlMask(e.motion.state);
        if (mButtons == 0) SetCapture(false);
        event.kind = EventKind::MouseMove;
        event.modifiers = MouseModifiersFromSdl(SDL_GetModState());
        event.buttons = mButtons;
        event.x = float(e.motion.x);
        event.y = float(e.motion.y);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (!ours(e.wheel.windowID) || e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : float(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0.0f) return false; // sideways only
        event.kind = EventKind::Wheel;
        event.wheelNotches = notches;
        event.x = float(e.wheel.mouseX);
        event.y = float(e.wheel.mouseY);
        return true;
    }
    case SDL_WINDOWEVENT: {
        if (e.window.windowID != mWindowId) return false;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            event.kind = EventKind::Resize;
            event.width = e.window.data1;
            event.height = e.window.data2;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            event.kind = EventKind::Resize;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
            event.kind = EventKind::Resize;
            SDL_GetWindowSize(mWindow, &event.width, &event.height);
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            break;
        default:
            return false;
        }
        [[fallthrough]];
    }
    case SDL_QUIT:
        if (mQuitSent) return false;
        mQuitSent = true;
        event.kind = EventKind::Quit;
        return true;
    case SDL_DROPBEGIN:
        mInDrop = true;
        mDropTaken = false;
        return false;
    case SDL_DROPCOMPLETE:
        mInDrop = false;
        mDropTaken = false;
        return false;
    case SDL_DROPFILE:
    case SDL_DROPTEXT: {
        // The event owns its text whether or not we use it.
        char* text = e.drop.file;
        const bool take = e.type == SDL_DROPFILE && text && text[0] && mAcceptDrops &&
                          ours(e.drop.windowID) && !(mInDrop && mDropTaken);
        if (take) {
            mDropPath = text;
            if (mInDrop) mDropTaken = true;
        }
        SDL_free(text);
        if (!take) return false;
        event.kind = EventKind::FileDrop;
        event.path = mDropPath.c_str();
        return true;
    }
    default:
        return false;
    }
}

} // namespace Platform
