#include "platform/ui/PlatformWindow.h"

#include "platform/PlatformFileSystem.h"
#include "platform/ui/PlatformKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// SDL starts D-Bus with its video, and libdbus keeps one block it only frees in dbus_shutdown,
// which SDL does not call.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

using Platform::EventKind;

constexpr const char* kNoDisplay =
    "no display to open a window on; run under a virtual frame buffer (xvfb-run -a)";

// Holds SDL's video for one test, so the windows it makes share one display connection. An X
// server that lost its last client resets itself and turns connections away meanwhile, which the
// previous test's ending can cause; the first connection is therefore tried a few times.
class VideoSession {
public:
    VideoSession() = default;
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    ~VideoSession() { Stop(); }

    bool Start()
    {
        const char* display = std::getenv("DISPLAY");
        const int attempts = display && *display ? 10 : 1;
        for (int i = 0; i < attempts && !mStarted; ++i) {
            if (i > 0) usleep(50 * 1000);
            mStarted = Platform::StartVideo();
        }
        return mStarted;
    }
    // Without a display: SDL's offscreen driver, asked for by name.
    bool StartOffscreen()
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        mOffscreen = true;
        mStarted = Platform::StartVideo();
        return mStarted;
    }
    void Stop()
    {
        if (mStarted) Platform::StopVideo();
        if (mOffscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        mStarted = mOffscreen = false;
    }

private:
    bool mStarted = false;
    bool mOffscreen = false;
};

// A hidden window whose event pump is fed with synthetic SDL events. Hidden, it gets no events
// of its own from the X server, so every translated event is one the test pushed. Translation
// needs no screen, so without a display the window is made offscreen.
class PlatformWindowEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mVideo.Start() && !mVideo.StartOffscreen()) {
            GTEST_SKIP() << "no video driver to open a window on: " << SDL_GetError();
        }
        ASSERT_TRUE(mWindow.Create("events", 320, 240, 0)) << SDL_GetError();
        mId = SDL_GetWindowID(static_cast<SDL_Window*>(mWindow.NativeHandle()));
        Platform::Event ignored;
        while (mWindow.PollEvent(ignored)) {
        }
        SDL_SetModState(KMOD_NONE);
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        mWindow.Destroy();
        mVideo.Stop();
    }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

    // The next translated event; kind None when there is none. SDL ends each batch of polls at
    // a marker it queues when it pumps, so "nothing now" takes two empty polls in a row.
    Platform::Event Next()
    {
        Platform::Event event;
        if (!mWindow.PollEvent(event) && !mWindow.PollEvent(event)) event.kind = EventKind::None;
        return event;
    }

    SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod)
    {
        SDL_Event e{};
        e.key.type = type;
        e.key.windowID = mId;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = keycode;
        e.key.keysym.mod = mod;
        return e;
    }
    SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, Sint32 x, Sint32 y)
    {
        SDL_Event e{};
        e.button.type = type;
        e.button.windowID = mId;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    SDL_Event Motion(Uint32 state, Sint32 x, Sint32 y)
    {
        SDL_Event e{};
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.windowID = mId;
        e.motion.state = state;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    SDL_Event Wheel(Sint32 y, float preciseY, Uint32 direction, Sint32 x = 0)
    {
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = mId;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.preciseX = float(x);
        e.wheel.preciseY = preciseY;
        e.wheel.direction = direction;
        e.wheel.mouseX = 40;
        e.wheel.mouseY = 30;
        return e;
    }
    SDL_Event Drop(Uint32 type, const char* file)
    {
        SDL_Event e{};
        e.drop.type = type;
        e.drop.windowID = mId;
        e.drop.file = file ? SDL_strdup(file) : nullptr; // the pump frees it
        return e;
    }
    SDL_Event WindowEvent(Uint8 kind, Sint32 data1 = 0, Sint32 data2 = 0)
    {
        SDL_Event e{};
        e.window.type = SDL_WINDOWEVENT;
        e.window.windowID = mId;
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }

    VideoSession mVideo;
    Platform::Window mWindow;
    Uint32 mId = 0;
};

TEST_F(PlatformWindowEvents, KeysCarryVirtualKeyCodesAndModifiers)
{
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_O, SDLK_o, KMOD_LCTRL));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_O, SDLK_o, KMOD_LCTRL)); // auto-repeat
    Push(Key(SDL_KEYUP, SDL_SCANCODE_F3, SDLK_F3, KMOD_RALT | KMOD_NUM));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_MUTE, SDLK_MUTE, KMOD_NONE)); // no code: dropped
    SDL_Event other = Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    other.key.windowID = mId + 1000; // not our window: dropped
    Push(other);

    for (int i = 0; i < 2; ++i) {
        const Platform::Event down = Next();
        EXPECT_EQ(down.kind, EventKind::KeyDown);
        EXPECT_EQ(down.key, uint32_t('O'));
        EXPECT_EQ(down.modifiers, Platform::kModControl);
    }
    const Platform::Event up = Next();
    EXPECT_EQ(up.kind, EventKind::KeyUp);
    EXPECT_EQ(up.key, 0x72u);
    EXPECT_EQ(up.modifiers, Platform::kModAlt | Platform::kModRightHand | Platform::kModNumLock);
    EXPECT_EQ(Next().kind, EventKind::None);
}

TEST_F(PlatformWindowEvents, PressesCaptureTheMouseAndReleasesFreeIt)
{
    SDL_SetModState(SDL_Keymod(KMOD_LSHIFT | KMOD_RALT));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20));
    Platform::Event e = Next();
    EXPECT_EQ(e.kind, EventKind::ButtonDown);
    EXPECT_EQ(e.buttons, Platform::kButtonLeft);
    EXPECT_EQ(e.modifiers, Platform::kModShift | Platform::kModAlt | Platform::kModRightHand);
    EXPECT_FLOAT_EQ(e.x, 10.0f);
    EXPECT_FLOAT_EQ(e.y, 20.0f);
    EXPECT_TRUE(mWindow.IsMouseCaptured());
    SDL_SetModState(KMOD_NONE);

    // A second button: the press carries both.
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 11, 21));
    e = Next();
    EXPECT_EQ(e.kind, EventKind::ButtonDown);
    EXPECT_EQ(e.buttons, Platform::kButtonLeft | Platform::kButtonRight);
    EXPECT_EQ(e.modifiers, 0u);

    // A drag outside the window still reports, with negative client coordinates.
    Push(Motion(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, -5, 300));
    e = Next();
    EXPECT_EQ(e.kind, EventKind::MouseMove);
    EXPECT_EQ(e.buttons, Platform::kButtonLeft | Platform::kButtonRight);
    EXPECT_FLOAT_EQ(e.x, -5.0f);
    EXPECT_FLOAT_EQ(e.y, 300.0f);
    EXPECT_TRUE(mWindow.IsMouseCaptured());

    // Every release gives up the capture, as the viewer expects, even with a button still held.
    Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 12, 22));
    e = Next();
    EXPECT_EQ(e.kind, EventKind::ButtonUp);
    EXPECT_EQ(e.buttons, Platform::kButtonLeft);
    EXPECT_FALSE(mWindow.IsMouseCaptured());

    Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 12, 22));
    e = Next();
    EXPECT_EQ(e.kind, EventKind::ButtonUp);
    EXPECT_EQ(e.buttons, 0u);
    EXPECT_FALSE(mWindow.IsMouseCaptured());

    // Extra buttons have their own bits; buttons beyond them are ignored.
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 1, 0, 0));
    EXPECT_EQ(Next().buttons, Platform::kButtonExtra2);
    Push(Button(SDL_MOUSEBUTTONDOWN, 7, 1, 0, 0));
    EXPECT_EQ(Next().kind, EventKind::None);
}

TEST_F(PlatformWindowEvents, RapidPressesAlternateBetweenPressAndDoubleClick)
{
    const EventKind expected[] = {EventKind::ButtonDown, EventKind::DoubleClick,
                                  EventKind::ButtonDown, EventKind::DoubleClick};
    for (Uint8 clicks = 1; clicks <= 4; ++clicks) {
        Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, clicks, 5, 5));
        const Platform::Event down = Next();
        EXPECT_EQ(down.kind, expected[clicks - 1]) << int(clicks);
        EXPECT_EQ(down.buttons, Platform::kButtonLeft);
        EXPECT_TRUE(mWindow.IsMouseCaptured()) << "a double-click captures too";
        Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, clicks, 5, 5));
        EXPECT_EQ(Next().kind, EventKind::ButtonUp);
        EXPECT_FALSE(mWindow.IsMouseCaptured());
    }
}

TEST_F(PlatformWindowEvents, AReleaseMissedElsewhereDoesNotLeaveTheCaptureOn)
{
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 5, 5));
    EXPECT_EQ(Next().buttons, Platform::kButtonMiddle);
    EXPECT_TRUE(mWindow.IsMouseCaptured());
    Push(Motion(0, 6, 6)); // the button came up where we could not see it
    const Platform::Event move = Next();
    EXPECT_EQ(move.kind, EventKind::MouseMove);
    EXPECT_EQ(move.buttons, 0u);
    EXPECT_FALSE(mWindow.IsMouseCaptured());
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 5));
    EXPECT_EQ(Next().buttons, Platform::kButtonLeft);
}

TEST_F(PlatformWindowEvents, WheelTurnsCountInNotchesAwayFromTheUser)
{
    SDL_SetModState(KMOD_LCTRL);
    Push(Wheel(1, 1.0f, SDL_MOUSEWHEEL_NORMAL));
    Push(Wheel(-2, -2.0f, SDL_MOUSEWHEEL_NORMAL));
    Push(Wheel(0, 0.25f, SDL_MOUSEWHEEL_NORMAL)); // high-resolution wheel
    Push(Wheel(1, 1.0f, SDL_MOUSEWHEEL_FLIPPED)); // "natural" scrolling reports the other way
    Push(Wheel(3, 0.0f, SDL_MOUSEWHEEL_NORMAL)); // no precise value: whole notches
    Push(Wheel(0, 0.0f, SDL_MOUSEWHEEL_NORMAL, 2)); // sideways only: dropped
    const float notches[] = {1.0f, -2.0f, 0.25f, -1.0f, 3.0f};
    for (float expected : notches) {
        const Platform::Event e = Next();
        EXPECT_EQ(e.kind, EventKind::Wheel);
        EXPECT_FLOAT_EQ(e.wheelNotches, expected);
        EXPECT_FLOAT_EQ(e.x, 40.0f);
        EXPECT_FLOAT_EQ(e.y, 30.0f);
        EXPECT_EQ(e.modifiers, 0u);
        EXPECT_EQ(e.buttons, 0u);
    }
    EXPECT_EQ(Next().kind, EventKind::None);
}

TEST_F(PlatformWindowEvents, OnlyTheFirstFileOfADropIsReported)
{
    // Not accepted yet: dropped, and the texts are still freed (the leak checker watches).
    Push(Drop(SDL_DROPBEGIN, nullptr));
    Push(Drop(SDL_DROPFILE, "/tmp/ignored.qel"));
    Push(Drop(SDL_DROPCOMPLETE, nullptr));
    EXPECT_EQ(Next().kind, EventKind::None);

    mWindow.AcceptFileDrops(true);
    Push(Drop(SDL_DROPBEGIN, nullptr));
    Push(Drop(SDL_DROPFILE, "/home/u/first scene.qel"));
    Push(Drop(SDL_DROPFILE, "/home/u/second.qel"));
    Push(Drop(SDL_DROPTEXT, "some text"));
    Push(Drop(SDL_DROPCOMPLETE, nullptr));
    // The next drop starts over.
    Push(Drop(SDL_DROPBEGIN, nullptr));
    Push(Drop(SDL_DROPFILE, "/home/u/third.qel"));
    Push(Drop(SDL_DROPFILE, "/home/u/fourth.qel"));
    Push(Drop(SDL_DROPCOMPLETE, nullptr));

    Platform::Event e = Next();
    ASSERT_EQ(e.kind, EventKind::FileDrop);
    EXPECT_STREQ(e.path, "/home/u/first scene.qel");
    e = Next();
    ASSERT_EQ(e.kind, EventKind::FileDrop);
    EXPECT_STREQ(e.path, "/home/u/third.qel");
    EXPECT_EQ(Next().kind, EventKind::None);

    // A file without the surrounding begin and complete is a drop of its own.
    Push(Drop(SDL_DROPFILE, "/a.qel"));
    Push(Drop(SDL_DROPFILE, "/b.qel"));
    EXPECT_STREQ(Next().path, "/a.qel");
    EXPECT_STREQ(Next().path, "/b.qel");
}

TEST_F(PlatformWindowEvents, SizeChangesAndClosing)
{
    Push(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600));
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Push(WindowEvent(SDL_WINDOWEVENT_EXPOSED)); // nothing for the viewer
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit); // the same end, reported once

    Platform::Event e = Next();
    EXPECT_EQ(e.kind, EventKind::Resize);
    EXPECT_EQ(e.width, 800);
    EXPECT_EQ(e.height, 600);
    e = Next();
    EXPECT_EQ(e.kind, EventKind::Resize);
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(e.height, 0);
    e = Next();
    EXPECT_EQ(e.kind, EventKind::Resize);
    EXPECT_EQ(e.width, 320); // the window's own size
    EXPECT_EQ(e.height, 240);
    EXPECT_EQ(Next().kind, EventKind::Quit);
    EXPECT_EQ(Next().kind, EventKind::None);
}

TEST(PlatformWindow, CreatesAnOpenGLWindowWithClientAndMinimumSize)
{
    Platform::Window window;
    Platform::Event none;
    EXPECT_FALSE(window.PollEvent(none)); // nothing before the window exists
    VideoSession video;
    if (!video.Start()) GTEST_SKIP() << kNoDisplay;

    ASSERT_TRUE(window.Create("Orvanta (v0.1.0)", 1024, 768,
                              Platform::Window::kOpenGL | Platform::Window::kResizable))
        << SDL_GetError();
    EXPECT_TRUE(window.IsOpen());
    SDL_Window* native = static_cast<SDL_Window*>(window.NativeHandle());
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_RESIZABLE);
    EXPECT_STREQ(SDL_GetWindowTitle(native), "Orvanta (v0.1.0)");
    int width = 0, height = 0;
    ASSERT_TRUE(window.GetClientSize(width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);

    window.SetMinimumSize(512, 512);
    ASSERT_TRUE(window.GetMinimumSize(width, height));
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 512);
    // Smaller than the minimum is refused.
    SDL_SetWindowSize(native, 200, 100);
    ASSERT_TRUE(window.GetClientSize(width, height));
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 512);

    // One window per object; sizes must be positive.
    EXPECT_FALSE(window.Create("again", 10, 10, 0));
    window.Destroy();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.NativeHandle(), nullptr);
    EXPECT_FALSE(window.GetClientSize(width, height));
    EXPECT_FALSE(window.Create("empty", 0, 10, 0));
    EXPECT_FALSE(window.Create("empty", 10, -1, 0));
    EXPECT_TRUE(window.Create(nullptr, 64, 48, 0));
}

TEST(PlatformWindow, NoDisplayIsAFailureNotAnInvisibleWindow)
{
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string savedDisplay = display ? display : "";
    const std::string savedDriver = driver ? driver : "";
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    const bool started = Platform::StartVideo();
    if (started) Platform::StopVideo();
    Platform::Window window;
    const bool created = window.Create("unseen", 64, 64, 0);
    if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (driver) setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    if (std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a Wayland display is still reachable";
    EXPECT_FALSE(started);
    EXPECT_FALSE(created);
    EXPECT_FALSE(window.IsOpen());
}

struct ScratchFolder {
    ScratchFolder() { Platform::CreateTemporaryFolder(nullptr, "platformshot.", path); }
    ~ScratchFolder()
    {
        if (!path.empty()) {
            EXPECT_TRUE(Platform::RemoveFolderTree(path.c_str()));
        }
    }
    std::string path;
};

struct ScopedHint {
    ScopedHint(const char* name, const char* value) : name(name) { SDL_SetHint(name, value); }
    ~ScopedHint() { SDL_ResetHint(name); }
    const char* name;
};

// Runs a program with arguments, no shell, its output discarded; its exit status, or -1 when it
// could not start.
int RunProgram(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

uint32_t BigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

TEST(PlatformWindow, DrawsIntoAShownWindowThatAScreenshotSees)
{
    VideoSession video;
    if (!video.Start()) GTEST_SKIP() << kNoDisplay;
    if (RunProgram({"import", "-version"}) != 0) {
        GTEST_SKIP() << "ImageMagick's import is not installed";
    }
    // SDL's own drawing surface, not one made through OpenGL: that is all this test needs.
    ScopedHint plainSurface(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Platform::Window window;
    ASSERT_TRUE(window.Create("screenshot", 200, 150, 0)) << SDL_GetError();
    window.Show();
    SDL_Window* native = static_cast<SDL_Window*>(window.NativeHandle());
    SDL_RaiseWindow(native);
    SDL_Surface* surface = SDL_GetWindowSurface(native);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 128, 0)), 0);
    ASSERT_EQ(SDL_UpdateWindowSurface(native), 0); // waits for the X server
    Platform::Event ignored;
    while (window.PollEvent(ignored)) {
    }

    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string png = scratch.path + "/screen.png";
    const std::string ppm = scratch.path + "/screen.ppm";
    ASSERT_EQ(RunProgram({"import", "-window", "root", png}), 0);
    ASSERT_EQ(RunProgram({"convert", png, ppm}), 0);

    // The screenshot is of the whole screen.
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    std::FILE* f = std::fopen(png.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char header[24] = {};
    EXPECT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
    std::fclose(f);
    EXPECT_EQ(std::memcmp(header, "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(std::memcmp(header + 12, "IHDR", 4), 0);
    EXPECT_EQ(BigEndian32(header + 16), uint32_t(screen.w));
    EXPECT_EQ(BigEndian32(header + 20), uint32_t(screen.h));

    // The window's middle shows the colour drawn there.
    int x = 0, y = 0;
    ASSERT_TRUE(window.GetPosition(x, y));
    f = std::fopen(ppm.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int width = 0, height = 0, maximum = 0;
    ASSERT_EQ(std::fscanf(f, "P6 %d %d %d", &width, &height, &maximum), 3);
    std::fgetc(f);
    EXPECT_EQ(width, screen.w);
    EXPECT_EQ(height, screen.h);
    ASSERT_EQ(maximum, 255);
    const long offset = std::ftell(f) + (long(y + 75) * width + (x + 100)) * 3;
    ASSERT_EQ(std::fseek(f, offset, SEEK_SET), 0);
    unsigned char rgb[3] = {};
    EXPECT_EQ(std::fread(rgb, 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_NEAR(rgb[0], 255, 8);
    EXPECT_NEAR(rgb[1], 128, 8);
    EXPECT_NEAR(rgb[2], 0, 8);
}

} // namespace
