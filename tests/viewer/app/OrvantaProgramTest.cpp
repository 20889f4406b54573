// The real program on a virtual display of its own (Xvfb): it opens its window, draws, takes keys,
// saves the setting a key or a check box of the settings panel changed, shows its HUD, menu,
// settings panel, about and loading views (the first three against small golden images), reports a
// file it cannot open without leaving, and ends cleanly when the session asks it to. Screenshots
// are read from the display in the test's own process (Xlib), keys and clicks come from xdotool;
// every wait polls for the state it needs, with a generous limit.
#include "platform/PlatformFileSystem.h"
#include "platform/PlatformRegistry.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "tests/viewer/GoldenImage.h"
#include "viewer/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Status, Bool...) would reach every header after it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

bool OnPath(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a program with extra environment entries; its pid, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            int stdoutFd = -1, int stderrFd = -1)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& extra : environment)
            if (std::strncmp(*e, extra.c_str(), extra.find('=') + 1) == 0) replaced = true;
        if (!replaced) env.push_back(*e);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    pid_t pid = -1;
    const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : -1;
}

// The command's standard output, "" when it fails.
std::string Output(const std::string& command)
{
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    if (pclose(pipe) != 0) out.clear();
    return out;
}

// The file's bytes, "" when it cannot be read.
std::string FileBytes(const std::string& path)
{
    std::string bytes;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    std::fclose(in);
    return bytes;
}

// How long a wait lasts at most. It only ends a hung run: on a loaded machine the program's start
// (in a batch's first case the GL driver compiles every shader) and its frames take many times
// their usual time, and a shorter limit failed cases that would have passed.
constexpr int kPatienceSeconds = 300;

// Polls until the check holds or the limit passes on the clock.
template <typename Check> bool Poll(Check check, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!check()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return rgb.data() + 3 * (size_t(y) * width + x); }
};

// The HUD's two bars, at the top and the bottom of the window.
constexpr int kBar = 36;

class OrvantaProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "xprop"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "orv-program-", scratch));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                        "tcp", "-noreset"},
                       {});
        close(fds[1]);
        ASSERT_GT(server, 0);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
    }
    // The driver's shader cache, as a user's viewer keeps it: the test run's shared folder when
    // there is one (tests/GLTestShaderCache.cpp), else a folder of this process's own. The cases
    // of a batch compile each shader once rather than once a case.
    static void SetUpTestSuite()
    {
        const char* shared = std::getenv("ORV_GL_TEST_SHADER_CACHE");
        ownShaderCache = !shared || !*shared;
        if (!ownShaderCache)
            shaderCache = shared;
        else if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "orv-shaders-", shaderCache))
            shaderCache.clear();
    }
    static void TearDownTestSuite()
    {
        if (ownShaderCache && !shaderCache.empty()) Platform::RemoveFolderTree(shaderCache.c_str());
        shaderCache.clear();
    }
    void TearDown() override
    {
        if (connection) XCloseDisplay(connection);
        connection = nullptr;
        if (program > 0 && !ended) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        if (!scratch.empty()) Platform::RemoveFolderTree(scratch.c_str());
    }

    // The program's error stream goes to the file when one is named.
    void Start(const std::vector<std::string>& arguments, const std::string& errorFile = std::string())
    {
        std::vector<std::string> command = {ORV_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment = {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + scratch};
        if (!shaderCache.empty()) {
            environment.push_back("MESA_SHADER_CACHE_DISABLE=false");
            environment.push_back("MESA_SHADER_CACHE_DIR=" + shaderCache);
        }
        const int errors = errorFile.empty() ? -1 : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        program = Spawn(command, environment, -1, errors);
        ended = false;
        if (errors >= 0) close(errors);
        ASSERT_GT(program, 0);
    }
    std::string Tool(const std::string& arguments) { return Output("DISPLAY=" + display + " " + arguments + " 2>/dev/null"); }
    // The test's own connection to the display, opened on first use; null when it cannot be.
    Display* Connection()
    {
        if (!connection) {
            // A window can go between listing it and asking its name: Xlib's default answer to such
            // an error ends the process, which would leave the program running without its test.
            XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
            connection = XOpenDisplay(display.c_str());
        }
        return connection;
    }
    // The id of the first top-level window whose name matches, "" while there is none (the
    // message box's windows included).
    std::string FindWindow(const std::string& pattern)
    {
        Display* x = Connection();
        if (!x) return std::string();
        const std::regex name(pattern);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::string found;
        if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return found;
        for (unsigned int i = 0; i < count && found.empty(); ++i) {
            char* title = nullptr;
            if (XFetchName(x, children[i], &title) && title && std::regex_match(title, name)) {
                char id[32];
                std::snprintf(id, sizeof id, "0x%lx", children[i]);
                found = id;
            }
            if (title) XFree(title);
        }
        if (children) XFree(children);
        return found;
    }
    // The window's pixels as the display shows them; false while it cannot be read (not mapped).
    bool Screenshot(const std::string& window, Image& image)
    {
        Display* x = Connection();
        if (!x) return false;
        const ::Window id = std::strtoul(window.c_str(), nullptr, 16);
        // A window that is gone or unmapped is an answer of false, not the end of the process.
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XWindowAttributes attributes;
        XImage* shot = nullptr;
        if (XGetWindowAttributes(x, id, &attributes) && attributes.map_state == IsViewable)
            shot = XGetImage(x, id, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
        XSync(x, False);
        XSetErrorHandler(previous);
        if (!shot) return false;
        image.width = shot->width;
        image.height = shot->height;
        image.rgb.resize(size_t(image.width) * image.height * 3);
        // Each channel's mask gives its place in the pixel (the screen has 8 bits a channel).
        struct Channel {
            int shift = 0;
            unsigned long mask = 0;
        } channels[3];
        const unsigned long masks[3] = {shot->red_mask, shot->green_mask, shot->blue_mask};
        for (int c = 0; c < 3; ++c) {
            channels[c].mask = masks[c];
            while (channels[c].mask && !(channels[c].mask & 1)) channels[c].mask >>= 1, ++channels[c].shift;
        }
        uint8_t* out = image.rgb.data();
        for (int y = 0; y < image.height; ++y)
            for (int column = 0; column < image.width; ++column, out += 3) {
                const unsigned long pixel =
                    shot->bits_per_pixel == 32
                        ? *reinterpret_cast<const uint32_t*>(shot->data + size_t(y) * shot->bytes_per_line + 4 * size_t(column))
                        : XGetPixel(shot, column, y);
                for (int c = 0; c < 3; ++c)
                    out[c] = channels[c].mask ? uint8_t(((pixel >> channels[c].shift) & channels[c].mask) * 255 / channels[c].mask) : 0;
            }
        XDestroyImage(shot);
        return true;
    }
    // Whether the program started last still runs; once it has ended its status is kept.
    bool Running()
    {
        if (program > 0 && !ended && waitpid(program, &status, WNOHANG) == program) ended = true;
        return program > 0 && !ended;
    }
    // Polls until the check holds; false at once when the program has ended, since nothing it
    // would draw or save can come then.
    template <typename Check> bool WaitFor(Check check, int seconds = kPatienceSeconds)
    {
        bool held = false;
        Poll([&] { return (held = check()) || (program > 0 && !Running()); }, seconds);
        return held;
    }
    // The program's window once it is up, "" when the program ended first.
    std::string WaitForWindow()
    {
        std::string window;
        WaitFor([&] { return !(window = FindWindow("Orvanta \\(v[0-9.]+\\)")).empty() || !Running(); });
        return window;
    }
    // A press and release of the mouse button at the window's pixel.
    void Click(const std::string& window, int x, int y, int button = 1)
    {
        Tool("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click " +
             std::to_string(button));
    }
    // The settings button sits at the right end of the HUD's bottom bar.
    void ClickSettingsButton(const std::string& window, const Image& image)
    {
        Click(window, image.width - 46, image.height - kBar / 2);
    }
    // Clicks the settings button until the panel shows over the picture taken before: on a machine
    // busy with other tests a click can go unseen. A second click is sent only after the panel has
    // had time to open, since a click on an open panel's button closes it.
    bool OpenSettingsPanel(const std::string& window, Image& image);
    // Every value of the settings key, in file order; empty while the key has none.
    std::vector<Platform::RegistryValue> SavedSettings()
    {
        setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
        const std::string path = Platform::RegistryKey::KeyFilePath(Tessarin::SettingsStore::kKeyPath);
        unsetenv("XDG_CONFIG_HOME");
        std::vector<Platform::RegistryValue> values;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return values;
        std::string text(Platform::RegistryKey::kMaxFileSize + 1, '\0');
        text.resize(std::fread(text.data(), 1, text.size(), file));
        std::fclose(file);
        Platform::RegistryKey::Parse(text.data(), text.size(), values);
        return values;
    }
    // Stores settings before the program starts, as a previous run would have: "dword Name 1" lines.
    void StoreSettings(const std::string& lines)
    {
        setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
        const std::string path = Platform::RegistryKey::KeyFilePath(Tessarin::SettingsStore::kKeyPath);
        unsetenv("XDG_CONFIG_HOME");
        const std::string folder = path.substr(0, path.rfind('/'));
        ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(("# Orvanta registry key: type name value\n" + lines).c_str(), file);
        std::fclose(file);
    }
    // Exit code after a quit request, -1 when it does not end in time.
    int Quit()
    {
        if (Running()) kill(program, SIGTERM);
        const bool exited = Poll([&] { return !Running(); }, kPatienceSeconds);
        program = -1;
        return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string shaderCache;
    static bool ownShaderCache;
    std::string scratch;
    std::string display;
    Display* connection = nullptr;
    pid_t server = -1;
    pid_t program = -1;
    bool ended = false;
    int status = 0;
};

std::string OrvantaProgramTest::shaderCache;
bool OrvantaProgramTest::ownShaderCache = true;


// Pixels of the rectangle differing from the clear colour.
int CountDrawn(const Image& image, int left, int top, int right, int bottom)
{
    int drawn = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = image.At(x, y);
            if (std::abs(int(p[0]) - 128) > 8 || std::abs(int(p[1]) - 128) > 8 || std::abs(int(p[2]) - 128) > 8) ++drawn;
        }
    return drawn;
}

// Rows of pixels differing from the grey the frame is cleared to.
int DrawnPixels(const Image& image, int top, int bottom)
{
    return CountDrawn(image, 0, top, image.width, bottom);
}

// The settings panel opens above the HUD's bottom bar on the right, 300 by 516 pixels, its face
// darker than anything under it: most pixels of that rectangle changed since the picture before.
bool SettingsPanelOpened(const Image& before, const Image& now)
{
    if (before.width != now.width || before.height != now.height) return false;
    int changed = 0, all = 0;
    for (int y = now.height - 560; y < now.height - 52; ++y)
        for (int x = now.width - 296; x < now.width - 16; ++x, ++all) {
            const uint8_t *a = before.At(x, y), *b = now.At(x, y);
            changed += std::abs(a[0] - b[0]) > 24 || std::abs(a[1] - b[1]) > 24 || std::abs(a[2] - b[2]) > 24;
        }
    return changed > all * 6 / 10;
}

bool OrvantaProgramTest::OpenSettingsPanel(const std::string& window, Image& image)
{
    const Image before = image;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ClickSettingsButton(window, before);
        if (WaitFor([&] { return Screenshot(window, image) && SettingsPanelOpened(before, image); }, 20)) return true;
    }
    return false;
}

// The empty scene: the grid below the horizon, the clear colour above it, under the HUD's top bar.
bool ShowsTheGrid(const Image& image)
{
    return image.width > 0 && DrawnPixels(image, kBar, image.height / 4) == 0 &&
           DrawnPixels(image, image.height / 2, image.height) > 1000;
}

TEST_F(OrvantaProgramTest, ShowsTheEmptySceneTakesKeysAndSavesTheSetting)
{
    Start({});
    std::string window;
    ASSERT_TRUE(WaitFor([&] { return !(window = FindWindow("Orvanta \\(v[0-9.]+\\)")).empty() || !Running(); }))
        << "no window";
    ASSERT_FALSE(window.empty()) << "the program ended";
    // The drawn icon reached the window manager's property.
    const std::string icon = Tool("xprop -id " + window + " _NET_WM_ICON");
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);
    Image image;
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image); })) << "no grid drawn";
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 768);

    // D twice: display modes 1, 2, then 0, which shows no grid.
    Tool("xdotool windowfocus --sync " + window + " key d key d");
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && DrawnPixels(image, kBar, image.height - kBar) == 0; }))
        << "the key did not change the view";
    // The change was saved on the spot.
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    Platform::RegistryKey key;
    bool saved = false;
    EXPECT_TRUE(WaitFor([&] {
        return key.OpenForReading(Tessarin::SettingsStore::kKeyPath) &&
               (saved = Tessarin::SettingsStore::Exists(key, "DisplayMode") &&
                        Tessarin::SettingsStore::ReadInt(key, "DisplayMode") == 0);
    }));
    EXPECT_TRUE(saved);
    unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(Quit(), 0);
}

// The HUD over the scene: a right click away from its controls slides it away and back; Escape
// opens the menu over everything and closes it; the settings button opens the settings panel.
TEST_F(OrvantaProgramTest, TheHudMenuAndSettingsShowOverTheScene)
{
    Start({});
    std::string window;
    ASSERT_TRUE(WaitFor([&] { return !(window = FindWindow("Orvanta \\(v[0-9.]+\\)")).empty() || !Running(); }));
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    // Both bars cover most of their rows; the scene shows between them.
    auto hudShown = [&] {
        return DrawnPixels(image, 4, kBar - 4) > image.width * (kBar - 8) * 3 / 4 &&
               DrawnPixels(image, image.height - kBar + 4, image.height - 4) > image.width * (kBar - 8) * 3 / 4;
    };
    auto hudGone = [&] { return DrawnPixels(image, 0, kBar) == 0; };
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image) && hudShown(); })) << "no HUD";

    Tool("xdotool mousemove --window " + window + " 512 200 click 3");
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && hudGone(); })) << "the right click left the HUD";
    Tool("xdotool mousemove --window " + window + " 512 200 click 3");
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && hudShown(); })) << "the HUD did not come back";

    // The menu's panel darkens the whole window, the sky included.
    auto menuShown = [&] { return DrawnPixels(image, kBar, image.height / 4) > image.width * (image.height / 4 - kBar) * 9 / 10; };
    Tool("xdotool windowfocus --sync " + window + " key Escape");
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && menuShown(); })) << "no menu";
    Tool("xdotool windowfocus --sync " + window + " key Escape");
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image) && hudShown(); }))
        << "the menu stayed";

    EXPECT_TRUE(OpenSettingsPanel(window, image)) << "no settings panel";
    EXPECT_EQ(Quit(), 0);
}

// About from the menu: its opaque face covers the scene and the HUD until its close button brings
// the HUD back over the scene.
TEST_F(OrvantaProgramTest, TheMenuOpensTheAboutViewAndItsButtonClosesIt)
{
    Start({});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    auto hudShown = [&] { return DrawnPixels(image, 4, kBar - 4) > image.width * (kBar - 8) * 3 / 4; };
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image) && hudShown(); })) << "no HUD";
    // The about view's face (0x202428) everywhere but its few lines of text in the middle.
    auto aboutFace = [&] {
        int face = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = image.At(x, y);
                face += std::abs(p[0] - 0x20) <= 2 && std::abs(p[1] - 0x24) <= 2 && std::abs(p[2] - 0x28) <= 2;
            }
        return face;
    };
    const int pixels = image.width * image.height;
    EXPECT_LT(aboutFace(), pixels / 10);
    // The menu's six buttons of 24 pixels, 6 apart, stand centred under a title of 60 pixels;
    // About is the fifth.
    Tool("xdotool windowfocus --sync " + window + " key Escape");
    const int menuTop = image.height / 2 - (6 * 30 + 60) / 2;
    EXPECT_TRUE(WaitFor([&] {
        return Screenshot(window, image) && DrawnPixels(image, kBar, image.height / 4) > image.width * (image.height / 4 - kBar) * 9 / 10;
    })) << "no menu";
    Click(window, image.width / 2, menuTop + 60 + 4 * 30 + 12);
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && aboutFace() > pixels * 9 / 10; }))
        << "no about view: " << aboutFace() << " of " << pixels << " pixels show its face";
    // Its close button, 120 by 24, stands 40 pixels below the middle.
    Click(window, image.width / 2, image.height / 2 + 40 + 12);
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image) && hudShown(); }))
        << "the about view stayed";
    EXPECT_EQ(Quit(), 0);
}

// A click on a check box of the settings panel saves the setting it names at once, and no other;
// the view follows.
TEST_F(OrvantaProgramTest, TheSettingsPanelsCheckBoxesSaveTheSettingsTheyName)
{
    Start({});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image); })) << "no grid drawn";
    ASSERT_TRUE(SavedSettings().empty()) << "a fresh configuration folder holds no settings";
    ASSERT_TRUE(OpenSettingsPanel(window, image)) << "no settings panel";

    // The panel's rows: 17 of 24 pixels and a gap of 6, the panel 6 pixels in from the window's
    // right edge and 6 plus a row and three gaps above its bottom; check boxes start 12 pixels in.
    constexpr int kPanelWidth = 300, kRow = 24, kGap = 6, kRows = 17;
    const int panelLeft = image.width - kPanelWidth - kGap;
    const int panelTop = std::max(kGap, image.height - (kRows * (kRow + kGap) + kGap) - kRow - 4 * kGap);
    struct Box {
        int row;
        const char* setting;
        uint32_t saved;
    };
    // The grid shows and the axis does not by default.
    const Box boxes[] = {{0, "ShowGrid", 0}, {1, "ShowAxis", 1}};
    std::vector<std::string> expected;
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.setting);
        Click(window, panelLeft + 2 * kGap + kRow / 2, panelTop + kGap + box.row * (kRow + kGap) + kRow / 2);
        expected.push_back(box.setting);
        std::vector<Platform::RegistryValue> values;
        EXPECT_TRUE(WaitFor([&] { return (values = SavedSettings()).size() >= expected.size(); }))
            << "nothing saved";
        std::vector<std::string> names;
        for (const Platform::RegistryValue& value : values) {
            names.push_back(value.name);
            if (value.name != box.setting) continue;
            EXPECT_EQ(value.type, Platform::RegistryType::Dword);
            EXPECT_EQ(value.value, box.saved);
        }
        EXPECT_EQ(names, expected);
        if (box.row == 0) {
            // The floor's grid went: nothing is drawn below the horizon left of the panel.
            EXPECT_TRUE(WaitFor([&] {
                return Screenshot(window, image) &&
                       CountDrawn(image, 0, image.height / 2 + 8, panelLeft - 8, image.height - kBar - 8) == 0;
            })) << "the grid stayed";
        }
    }
    EXPECT_EQ(Quit(), 0);
}

// A native file holding one flat grid of side x side quads on the ground; false with the writer's
// complaint when it cannot be written.
bool WriteGridScene(const std::string& path, int side, std::string& error)
{
    QelManager* manager = QelManager::Create();
    QelScene* scene = QelScene::Create(manager, "Grid");
    QelMesh* mesh = QelMesh::Create(manager, "Grid");
    const int row = side + 1;
    mesh->InitControlPoints(row * row);
    for (int z = 0; z < row; ++z)
        for (int x = 0; x < row; ++x)
            mesh->SetControlPointAt(QelVector4(x - side / 2.0, 0.0, z - side / 2.0, 1.0), z * row + x);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            const int a = z * row + x;
            mesh->BeginPolygon();
            for (int v : {a, a + row, a + row + 1, a + 1}) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
    QelNode* node = QelNode::Create(manager, "Grid");
    node->SetNodeAttribute(mesh);
    scene->GetRootNode()->AddChild(node);
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    manager->FillIOSettings(settings, false);
    QelExporter* exporter = QelExporter::Create(manager, "");
    const bool ok = exporter->Initialize(path.c_str(), -1, settings) && exporter->Export(scene);
    if (!ok) error = exporter->GetStatus().GetErrorString();
    exporter->Destroy();
    manager->Destroy();
    return ok;
}

// A large file: the loading view shows alone (no HUD) while it imports, then the HUD comes back.
// Frames are drawn only from inside the import while it runs, so the window shows the loading view
// for as long as the import lasts: seconds for 160,000 polygons under the sanitizers, long enough
// to be seen, where a million took a minute and a half of a CI run.
TEST_F(OrvantaProgramTest, TheLoadingViewShowsAloneWhileALargeSceneImports)
{
    const std::string file = scratch + "/grid.qel";
    std::string error;
    ASSERT_TRUE(WriteGridScene(file, 400, error)) << error; // 160,000 quads
    Start({file});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    // The title and the progress text, light on the scene's grey, in the middle; the top rows clear.
    auto loadingShown = [&] {
        int light = 0;
        for (int y = image.height / 2 - 48; y < image.height / 2 + 40; ++y)
            for (int x = image.width / 2 - 200; x < image.width / 2 + 200; ++x) {
                const uint8_t* p = image.At(x, y);
                light += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return DrawnPixels(image, 0, kBar) == 0 && light > 100;
    };
    auto hudShown = [&] { return DrawnPixels(image, 4, kBar - 4) > image.width * (kBar - 8) * 3 / 4; };
    // (A frame may show the HUD over the empty scene before the file is opened.)
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && loadingShown(); })) << "no loading view";
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && hudShown(); })) << "the import did not end";
    EXPECT_TRUE(Running());
    EXPECT_EQ(Quit(), 0);

    // The session's end request while the file loads ends the program before the import does.
    // The request comes as soon as the window shows, seconds before the import reads its first
    // object; the file now ends where its connections would start, and the failure an import to
    // the end meets is never reported.
    const size_t connections = FileBytes(file).rfind("Connections");
    ASSERT_NE(connections, std::string::npos);
    ASSERT_EQ(truncate(file.c_str(), off_t(connections)), 0);
    const std::string errors = scratch + "/errors.txt";
    Start({file}, errors);
    ASSERT_FALSE(WaitForWindow().empty()) << "the program ended";
    EXPECT_EQ(Quit(), 0);
    const std::string said = FileBytes(errors);
    EXPECT_EQ(said.find("Orvanta: "), std::string::npos) << "the import went on to the end: " << said;
}

// A box of 100 units standing on the ground, in front of the default camera.
constexpr char kBoxObj[] = "v -50 0 -50\nv 50 0 -50\nv 50 100 -50\nv -50 100 -50\n"
                           "v -50 0 50\nv 50 0 50\nv 50 100 50\nv -50 100 50\n"
                           "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";

TEST_F(OrvantaProgramTest, ShowsAFileAndAKeyChangesHowItIsDrawn)
{
    const std::string file = scratch + "/box.obj";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs(kBoxObj, out);
    std::fclose(out);
    Start({file});
    std::string window;
    ASSERT_TRUE(WaitFor([&] { return !(window = FindWindow("Orvanta \\(v[0-9.]+\\)")).empty() || !Running(); }));
    ASSERT_FALSE(window.empty()) << "the program ended";
    // The box covers the middle of the picture, above the horizon too.
    Image image;
    auto modelPixels = [&] {
        const int w = image.width, h = image.height;
        int drawn = 0;
        for (int y = h / 8; y < h / 2; ++y)
            for (int x = w / 3; x < 2 * w / 3; ++x) {
                const uint8_t* p = image.At(x, y);
                if (std::abs(int(p[0]) - 128) > 8 || std::abs(int(p[1]) - 128) > 8 || std::abs(int(p[2]) - 128) > 8)
                    ++drawn;
            }
        return drawn;
    };
    // The window's client area is 1024 x 768.
    constexpr int area = (768 / 2 - 768 / 8) * (2 * 1024 / 3 - 1024 / 3);
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && modelPixels() > area * 3 / 4; })) << "no model drawn";
    // 4: wireframe shading; the box's faces are lines now, the clear colour shows between them.
    Tool("xdotool windowfocus --sync " + window + " key 4");
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && modelPixels() < area / 4; }))
        << "the key did not change the view";
    EXPECT_EQ(Quit(), 0);
}

// Light text on the message panel's dark face, in the middle of the window.
int MessagePixels(const Image& image)
{
    int light = 0;
    for (int y = image.height / 2 - 60; y < image.height / 2 + 60; ++y)
        for (int x = image.width / 2 - 300; x < image.width / 2 + 300; ++x) {
            const uint8_t* p = image.At(x, y);
            light += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    return light;
}

// A file that cannot be opened is told over the drawn window, by the message movie: no box of
// its own stops the program, a key takes the message away, and the session's end request is
// honoured while it shows.
TEST_F(OrvantaProgramTest, AFileThatCannotBeOpenedIsToldOverTheWindow)
{
    Start({scratch + "/missing.qel"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image) && MessagePixels(image) > 200; }))
        << "no message over the scene: " << MessagePixels(image) << " pixels of its text";
    EXPECT_TRUE(FindWindow("Error").empty()) << "a message box of its own";
    EXPECT_TRUE(Running());
    Tool("xdotool windowfocus --sync " + window + " key Right");
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && MessagePixels(image) == 0; })) << "the message stayed";

    // Another missing file, and the end request while its message shows.
    EXPECT_EQ(Quit(), 0);
    Start({scratch + "/also-missing.obj"});
    const std::string again = WaitForWindow();
    ASSERT_FALSE(again.empty()) << "the program ended";
    ASSERT_TRUE(WaitFor([&] { return Screenshot(again, image) && MessagePixels(image) > 200; })) << "no message";
    EXPECT_EQ(Quit(), 0) << "the end request was not honoured while the message showed";
}

// The HUD's wireframe box follows the overlay key, as the lights box follows its key: a tick drawn
// on a check box whose drawing had no line before shows.
TEST_F(OrvantaProgramTest, TheHudsCheckBoxesFollowTheirKeys)
{
    Start({});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image); })) << "no grid drawn";
    // The boxes of the top bar, after the camera list and the shading button: the tick is drawn in
    // the accent blue.
    struct Box {
        const char* key;
        int left;
        bool tickedBefore;
    };
    const Box boxes[] = {{"shift+F1", 224, false}, {"F5", 322, true}};
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.key);
        auto ticked = [&] {
            int blue = 0;
            for (int y = 6; y < 30; ++y)
                for (int x = box.left; x < box.left + 22; ++x) {
                    const uint8_t* p = image.At(x, y);
                    blue += p[2] > 170 && p[2] > p[0] + 80;
                }
            return blue > 6;
        };
        ASSERT_TRUE(Screenshot(window, image));
        EXPECT_EQ(ticked(), box.tickedBefore);
        Tool("xdotool windowfocus --sync " + window + " key " + box.key);
        EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && ticked() != box.tickedBefore; }))
            << "the box did not follow the key";
    }
    EXPECT_EQ(Quit(), 0);
}

// With ShowStatistics stored, the statistics (scene name, frame rate and time, polygons) show
// under the top bar from the start, and the frame figures change as frames go by.
TEST_F(OrvantaProgramTest, StoredStatisticsShowFromTheStart)
{
    StoreSettings("dword ShowStatistics 1\n");
    Start({});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    auto text = [&] {
        std::vector<uint8_t> light;
        for (int y = 44; y < 100; ++y)
            for (int x = 8; x < 260; ++x) {
                const uint8_t* p = image.At(x, y);
                light.push_back(p[0] > 190 && p[1] > 190 && p[2] > 190);
            }
        return light;
    };
    auto count = [](const std::vector<uint8_t>& v) { return std::count(v.begin(), v.end(), uint8_t(1)); };
    std::vector<uint8_t> first;
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && count(first = text()) > 100; }))
        << "no statistics drawn";
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && count(text()) > 100 && text() != first; }))
        << "the statistics do not change";
    EXPECT_EQ(Quit(), 0);
}

// A left drag orbits and a wheel turn dollies; both slide the bars away, as a right click does,
// and a right click brings them back (the bars keep out of the way while the view is moved).
TEST_F(OrvantaProgramTest, MovingTheViewSlidesTheBarsAwayAndARightClickBringsThemBack)
{
    Start({});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    auto hudShown = [&] { return DrawnPixels(image, 4, kBar - 4) > image.width * (kBar - 8) * 3 / 4; };
    auto hudGone = [&] { return DrawnPixels(image, 0, 2) == 0; };
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image) && hudShown(); })) << "no HUD";
    const std::string gestures[] = {
        "mousemove --window " + window + " 500 300 mousedown 1 mousemove --window " + window +
            " 540 320 mousemove --window " + window + " 580 330 mouseup 1",
        "mousemove --window " + window + " 500 300 click 5"};
    for (const std::string& gesture : gestures) {
        SCOPED_TRACE(gesture);
        Tool("xdotool " + gesture);
        EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && hudGone(); })) << "the bars stayed";
        Tool("xdotool mousemove --window " + window + " 512 200 click 3");
        EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && hudShown(); })) << "the bars did not come back";
    }
    EXPECT_EQ(Quit(), 0);
}

// A long flat block far from the origin: the file opens framed, the block filling the view but
// for a small margin. (Presentation mode: no grid, only the model is drawn.)
TEST_F(OrvantaProgramTest, AFileOpensFramedToFillTheView)
{
    const std::string file = scratch + "/far.obj";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::string obj;
    for (int i = 0; i < 8; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "v %d %d %d\n", i & 1 ? 3600 : 3000, i & 2 ? 560 : 500, i & 4 ? 30 : -30);
        obj += line;
    }
    obj += "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
    std::fputs(obj.c_str(), out);
    std::fclose(out);
    StoreSettings("dword DisplayMode 0\n");
    Start({file});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    int left = 0, right = 0, top = 0, bottom = 0;
    auto extent = [&] {
        left = image.width, right = -1, top = image.height, bottom = -1;
        for (int y = kBar; y < image.height - kBar; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = image.At(x, y);
                if (std::abs(int(p[0]) - 128) <= 8 && std::abs(int(p[1]) - 128) <= 8 && std::abs(int(p[2]) - 128) <= 8)
                    continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        return right >= left;
    };
    auto framed = [&] {
        if (!extent()) return false;
        const double wide = double(right - left + 1) / image.width, high = double(bottom - top + 1) / image.height;
        return std::max(wide, high) > 0.7 && left > 4 && right < image.width - 5;
    };
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && framed(); }))
        << "not framed: drawn from " << left << "," << top << " to " << right << "," << bottom;
    EXPECT_EQ(Quit(), 0);
}

// A motion file holds skeletons and no mesh: they are drawn in the default (models only) mode
// rather than leaving an empty grid.
TEST_F(OrvantaProgramTest, AMotionFileShowsItsSkeletons)
{
    const std::string file = scratch + "/stand.bvh";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
               "Yrotation\n  JOINT Chest\n  {\n    OFFSET 0 60 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
               "    JOINT Head\n    {\n      OFFSET 0 60 0\n      CHANNELS 3 Zrotation Xrotation Yrotation\n"
               "      End Site\n      {\n        OFFSET 0 30 0\n      }\n    }\n  }\n}\nMOTION\nFrames: 2\n"
               "Frame Time: 0.033333\n0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0\n",
               out);
    std::fclose(out);
    Start({file});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    // The bones stand up from the origin in the middle of the view, above the horizon.
    auto bones = [&] { return CountDrawn(image, image.width / 2 - 24, kBar, image.width / 2 + 24, image.height / 4); };
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && bones() > 20; })) << "no skeleton drawn";
    EXPECT_EQ(Quit(), 0);
}

// Behind the menu the view's keys wait: F7 there does not switch tessellation (nor save it);
// after the menu closes it does.
TEST_F(OrvantaProgramTest, KeysWaitBehindTheMenu)
{
    Start({});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    auto menuShown = [&] { return DrawnPixels(image, kBar, image.height / 4) > image.width * (image.height / 4 - kBar) * 9 / 10; };
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image); })) << "no grid drawn";
    Tool("xdotool windowfocus --sync " + window + " key Escape");
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && menuShown(); })) << "no menu";
    Tool("xdotool windowfocus --sync " + window + " key F7 key d");
    Tool("xdotool windowfocus --sync " + window + " key Escape");
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && ShowsTheGrid(image); })) << "the menu stayed";
    EXPECT_TRUE(SavedSettings().empty()) << "a key reached the view behind the menu";
    Tool("xdotool windowfocus --sync " + window + " key d");
    EXPECT_TRUE(WaitFor([&] { return !SavedSettings().empty(); })) << "the key did nothing after the menu closed";
    EXPECT_EQ(Quit(), 0);
}

#ifdef ORV_SAMPLE_SCENE
// Pixels of the rectangle (fractions of the picture) for which the test holds.
template <typename Test> int CountPixels(const Image& image, double left, double top, double right, double bottom, Test test)
{
    int count = 0;
    for (int y = int(top * image.height); y < int(bottom * image.height); ++y)
        for (int x = int(left * image.width); x < int(right * image.width); ++x)
            if (test(image.At(x, y))) ++count;
    return count;
}

bool Orange(const uint8_t* p) { return p[0] > 150 && p[0] > p[2] + 60; }
bool Blue(const uint8_t* p) { return p[2] > 90 && p[2] > p[0] + 40; }

// The picture averaged over squares of factor x factor pixels: small enough to keep, and an edge
// that another rasteriser puts on the other side of a pixel centre moves the average little.
std::vector<ViewerTest::Rgba> Downscaled(const Image& image, int factor, uint32_t& width, uint32_t& height)
{
    width = uint32_t(image.width / factor);
    height = uint32_t(image.height / factor);
    std::vector<ViewerTest::Rgba> pixels(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            int sum[3] = {};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const uint8_t* p = image.At(int(x) * factor + dx, int(y) * factor + dy);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            const int n = factor * factor;
            pixels[size_t(y) * width + x] = {uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n),
                                             uint8_t((sum[2] + n / 2) / n), 255};
        }
    return pixels;
}

// The HUD over the sample scene, the menu over both and the settings panel, each against a golden
// image an eighth of the window's size. Nothing moves: playback is stopped when a file opens, the
// window keeps its size and the pointer rests over the sky, away from every control. A picture
// is taken once two screenshots in a row agree.
TEST_F(OrvantaProgramTest, TheHudMenuAndSettingsOverTheSampleSceneMatchTheirGoldenImages)
{
    Start({ORV_SAMPLE_SCENE});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    auto hudShown = [&] { return DrawnPixels(image, 4, kBar - 4) > image.width * (kBar - 8) * 3 / 4; };
    ASSERT_TRUE(WaitFor([&] {
        return Screenshot(window, image) && hudShown() && CountPixels(image, 0.3, 0.2, 0.7, 0.8, Orange) > 3000;
    })) << "no sample scene under the HUD";
    auto rest = [&] { Tool("xdotool mousemove --window " + window + " 512 100"); };
    auto settled = [&] {
        return WaitFor([&] {
            Image next;
            if (!Screenshot(window, next)) return false;
            const bool same = next.rgb == image.rgb;
            image = std::move(next);
            return same;
        });
    };
    auto expectGolden = [&](const char* name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(settled()) << "the picture keeps changing";
        ASSERT_EQ(image.width, 1024);
        ASSERT_EQ(image.height, 768);
        uint32_t w = 0, h = 0;
        const std::vector<ViewerTest::Rgba> small = Downscaled(image, 8, w, h);
        ViewerTest::ExpectGolden(ORV_TEST_DATA_DIR, name, small, w, h, 10, 40);
    };
    rest();
    expectGolden("program_hud");

    Tool("xdotool windowfocus --sync " + window + " key Escape");
    // The menu's panel darkens the whole picture.
    auto menuShown = [&] {
        return CountPixels(image, 0.0, 0.0, 1.0, 0.25, [](const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; }) >
               image.width * image.height / 4 * 9 / 10;
    };
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && menuShown(); })) << "no menu";
    expectGolden("program_menu");

    // The darkened bar rows count as drawn too, so the menu must be seen gone before the click:
    // a click the menu still takes opens nothing, and the panel would be compared with the menu.
    Tool("xdotool windowfocus --sync " + window + " key Escape");
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && hudShown() && !menuShown(); })) << "the menu stayed";
    ASSERT_TRUE(settled()) << "the picture keeps changing";
    ASSERT_TRUE(OpenSettingsPanel(window, image)) << "no settings panel";
    rest();
    expectGolden("program_settings");
    EXPECT_EQ(Quit(), 0);
}

TEST_F(OrvantaProgramTest, ShowsTheSampleSceneTexturedAndLitAndAKeyChangesIt)
{
    Start({ORV_SAMPLE_SCENE});
    std::string window;
    ASSERT_TRUE(WaitFor([&] { return !(window = FindWindow("Orvanta \\(v[0-9.]+\\)")).empty() || !Running(); }));
    ASSERT_FALSE(window.empty()) << "the program ended";
    // The column's checker texture (orange squares, from the image embedded in the file) in the
    // middle of the picture, the blue ball above it, the floor below the horizon (the scene opens
    // framed: the floor fills the width, the column stands in the middle).
    Image image;
    auto orange = [&] { return CountPixels(image, 0.3, 0.2, 0.7, 0.8, Orange); };
    auto blue = [&] { return CountPixels(image, 0.2, 0.05, 0.8, 0.4, Blue); };
    ASSERT_TRUE(WaitFor([&] { return Screenshot(window, image) && orange() > 3000 && blue() > 1500; }))
        << "no textured model: " << orange() << " orange and " << blue() << " blue pixels";
    EXPECT_GT(DrawnPixels(image, image.height * 3 / 4, image.height), image.width * image.height / 12) << "no floor";
    // 4: wireframe shading; no texture shows then.
    Tool("xdotool windowfocus --sync " + window + " key 4");
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && orange() < 100; }))
        << "the key did not change the view: " << orange() << " orange pixels";
    EXPECT_EQ(Quit(), 0);
}

// The time labels follow playback and the take: the current time changes while the sample plays,
// and the end time changes with the take (Sway ends after 4 seconds, Spin after 3).
TEST_F(OrvantaProgramTest, TheTimeLabelsFollowPlaybackAndTheTake)
{
    Start({ORV_SAMPLE_SCENE});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "the program ended";
    Image image;
    auto hudShown = [&] { return DrawnPixels(image, 4, kBar - 4) > image.width * (kBar - 8) * 3 / 4; };
    ASSERT_TRUE(WaitFor([&] {
        return Screenshot(window, image) && hudShown() && CountPixels(image, 0.2, 0.1, 0.8, 0.9, Orange) > 1000;
    })) << "no sample scene under the HUD";
    // The labels' light text in the bottom bar: the current time right of the playback buttons,
    // the end time left of the loop box.
    auto label = [&](int left, int right) {
        std::vector<uint8_t> light;
        for (int y = image.height - kBar + 4; y < image.height - 4; ++y)
            for (int x = left; x < right; ++x) {
                const uint8_t* p = image.At(x, y);
                light.push_back(p[0] > 160 && p[1] > 160 && p[2] > 160);
            }
        return light;
    };
    auto current = [&] { return label(282, 314); };
    auto end = [&] { return label(image.width - 226, image.width - 160); };
    std::vector<uint8_t> before;
    ASSERT_TRUE(WaitFor([&] {
        if (!Screenshot(window, image)) return false;
        before = end();
        return std::count(before.begin(), before.end(), uint8_t(1)) > 10;
    })) << "no end time shown";
    Tool("xdotool windowfocus --sync " + window + " key t");
    EXPECT_TRUE(WaitFor([&] { return Screenshot(window, image) && end() != before; }))
        << "the end time did not follow the take";

    Tool("xdotool windowfocus --sync " + window + " key space");
    std::vector<std::vector<uint8_t>> seen;
    EXPECT_TRUE(WaitFor([&] {
        if (!Screenshot(window, image)) return false;
        const std::vector<uint8_t> now = current();
        if (std::find(seen.begin(), seen.end(), now) == seen.end()) seen.push_back(now);
        return seen.size() >= 4;
    })) << "the current time showed only " << seen.size() << " texts while playing";
    EXPECT_EQ(Quit(), 0);
}
#endif

} // namespace
