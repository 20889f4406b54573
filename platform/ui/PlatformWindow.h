// The program's top-level window on SDL2 and the event pump that turns SDL's events into the
// viewer's event kinds. Event kinds 1 to 7 and 12 carry the viewer's own numbers; key codes and
// modifier bits are those of PlatformKeys.h. The mouse is captured from any press or double-click
// until a button is released, so a drag that leaves the window keeps reporting moves. Only the
// first file of a drop is reported. X11 has no interactive-resize bracket, so every size change
// arrives as one Resize event. One window per process; events of other windows are dropped.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace Platform {

enum class EventKind : uint32_t {
    None = 0,
    KeyDown = 1, // also every auto-repeat
    KeyUp = 2,
    ButtonDown = 3,
    DoubleClick = 4, // the second press of a double-click, in place of ButtonDown
    MouseMove = 5,
    ButtonUp = 6,
    Wheel = 7,
    Resize = 12, // new client size; 0 x 0 while minimised
    FileDrop = 100,
    Quit = 101, // the window was closed or the session asked the program to end
};

struct Event {
    EventKind kind = EventKind::None;
    uint32_t modifiers = 0; // kMod* bits: key form for keys, mouse form for buttons and moves
    uint32_t key = 0; // virtual-key code (KeyDown, KeyUp)
    uint32_t buttons = 0; // kButton* bits held after the change (button events and moves)
    float x = 0.0f; // client coordinates (mouse kinds, wheel); may lie outside while captured
    float y = 0.0f;
    float wheelNotches = 0.0f; // positive away from the user
    int32_t width = 0; // Resize
    int32_t height = 0;
    const char* path = nullptr; // FileDrop: UTF-8 path, valid until the next PollEvent
};

// SDL's video subsystem, counted: each successful StartVideo needs one StopVideo. Whoever sets
// OpenGL attributes that shape the window (depth bits, context version) starts video first and
// sets them before Window::Create. Drivers that show nothing (offscreen, dummy) are refused unless
// named in SDL_VIDEODRIVER, so a missing display is a failure, not an invisible window.
bool StartVideo();
void StopVideo();

class Window {
public:
    enum CreateFlags : uint32_t {
        kOpenGL = 1u << 0, // the window can carry an OpenGL context
        kResizable = 1u << 1, // a normal sizeable frame
    };

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window hidden, with the given client size and a UTF-8 title. False when video
    // cannot start, the size is not positive, or SDL refuses (no display, no OpenGL).
    bool Create(const char* title, int clientWidth, int clientHeight, uint32_t flags);
    void Destroy();
    bool IsOpen() const { return mWindow != nullptr; }

    void Show();
    void SetTitle(const char* title);
    // The window's icon from width x height RGBA pixels, rows top to bottom; false when SDL
    // refuses it.
    bool SetIcon(const uint8_t* rgba, int width, int height);
    // The smallest client size the user can drag the window to.
    void SetMinimumSize(int width, int height);
    bool GetMinimumSize(int& width, int& height) const;
    bool GetClientSize(int& width, int& height) const;
    // Client origin on the screen.
    bool GetPosition(int& x, int& y) const;
    // Drops are ignored until accepted.
    void AcceptFileDrops(bool accept) { mAcceptDrops = accept; }

    // Takes the next translated event without waiting; false when none is pending. SDL events with
    // no meaning here are consumed on the way.
    bool PollEvent(Event& event);
    // Whether the window was closed or the session asked the program to end, for work that runs
    // long between two polls. Takes in what is pending and consumes nothing: the Quit event
    // still comes from PollEvent.
    bool QuitRequested();

    bool IsMouseCaptured() const { return mCaptured; }
    // The SDL_Window*, for the graphics layer's context.
    void* NativeHandle() const { return mWindow; }

private:
    bool Translate(const SDL_Event& e, Event& event);
    void SetCapture(bool capture);

    SDL_Window* mWindow = nullptr;
    uint32_t mWindowId = 0;
    uint32_t mButtons = 0;
    bool mCaptured = false;
    bool mAcceptDrops = false;
    bool mInDrop = false; // between drop begin and complete
    bool mDropTaken = false; // the first file of the current drop went out
    bool mQuitSent = false;
    std::string mDropPath;
};

} // namespace Platform
