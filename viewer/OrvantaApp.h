// The viewer program's outermost layer: the application object with its one window, the event
// handlers it gives the viewport (draw a frame, open-file dialog, open a web page, save a
// setting), the translation of window events into viewer records, and the loop that alternates
// between window events and frames. Everything runs on the thread that enters OrvantaMain.
#pragma once

#include "platform/ui/PlatformWindow.h"
#include "sdk/core/QelString.h"
#include "viewer/Viewport.h"

#include <cstdint>

namespace Tessarin {

// The SDK's four allocation handlers go to the viewer's heap; first thing at start-up, before
// any SDK block exists. Sanitizer builds keep the system allocator, which the sanitizers watch.
void InstallAllocationHooks();

class OrvantaApp {
public:
    static constexpr int kClientWidth = 1024;
    static constexpr int kClientHeight = 768;
    static constexpr int kMinimumSize = 512;

    OrvantaApp() = default;
    virtual ~OrvantaApp() = default;
    OrvantaApp(const OrvantaApp&) = delete;
    OrvantaApp& operator=(const OrvantaApp&) = delete;

    // Window, renderer, handlers, settings, then the file of the command line (UTF-8; quotes are
    // dropped, empty gives the empty scene). False when the window or the renderer cannot be made
    // (the latter with the error box). A file that cannot be loaded is reported in a message box
    // and the window stays open on what could be shown.
    bool Init(const char* commandLine);
    // Events and frames until the window is closed; the exit code.
    int Run();
    // One window event.
    void WindowProc(const Platform::Event& event);

    // The drawing half of one loop iteration.
    void DrawFrame();
    static bool OnDrawFrame(void* app, void* argument);
    static bool OnOpenFileDialog(void* app, void* argument);
    // argument: the address text.
    static bool OnOpenUrl(void* app, void* argument);
    // argument: pointer to the int SettingIndex.
    static bool OnSaveSetting(void* app, void* argument);
    // Loads a UTF-8 path; a failure is shown in a message box. The load's result.
    bool LoadFile(const char* path);
    bool ReadSettings();
    static void GetVersionStrings(QelString& productName, QelString& productVersion);

    // Viewer records from window events.
    void OnKey(int kind, uint32_t key, uint32_t modifiers);
    void OnMouse(int kind, uint32_t buttons, uint32_t modifiers, float x, float y);
    void OnMouseWheel(float notches, float x, float y);
    // Kind 11 (resize begins), 12 (new client size) or 13 (resize ends).
    void OnWindowEvent(int kind, int width, int height);

    Viewport& GetViewport() { return viewport; }
    Platform::Window& GetWindow() { return window; }
    const QelString& GetTitle() const { return title; }
    bool IsQuitting() const { return quitting; }

private:
    void ShowLoadFailure(const char* path);
    void ShowMessage(const char* text);

    Platform::Window window;
    QelString title;
    Viewport viewport;
    int lastWidth = kClientWidth;
    int lastHeight = kClientHeight;
    bool inResize = false;
    bool quitting = false;
};

// The program: allocation hooks, the application object, Init, the loop, shut-down. argv[1..]
// joined by blanks is the command line. 0 after a normal end; 1 when start-up fails.
int OrvantaMain(int argc, char** argv);

} // namespace Tessarin
