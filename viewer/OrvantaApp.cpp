#include "viewer/OrvantaApp.h"

#include "platform/ui/PlatformFileDialog.h"
#include "platform/ui/PlatformMessageBox.h"
#include "platform/ui/PlatformShell.h"
#include "sdk/core/QelMemory.h"
#include "viewer/OrvantaIcon.h"
#include "viewer/SettingsStore.h"
#include "viewer/ViewerEvent.h"
#include "viewer/memory/GeneralHeap.h"
#include "viewer/render/ErrorText.h"
#include "viewer/render/Renderer.h"
#include "viewer/ui/UIManager.h"

#include <cstdio>
#include <string>

#ifndef ORV_PRODUCT_NAME
#define ORV_PRODUCT_NAME ""
#endif
#ifndef ORV_PRODUCT_VERSION
#define ORV_PRODUCT_VERSION ""
#endif

namespace Tessarin {

namespace {

// The open dialog's filters, "All Supported Files" first (the one selected at the start).
constexpr Platform::FileFilter kOpenFilters[] = {
    {"All Supported Files", "*.qel;*.abc;*.dae;*.ulv;*.obj;*.dxf;*.bvh;*.htr;*.trc;*.asf;*.amc;*.c3d;*.aoa;*.mcd;*.zip"},
    {"QEL Files (*.qel)", "*.qel"},
    {"Alembic Files (*.abc)", "*.abc"},
    {"Collada Files (*.dae)", "*.dae"},
    {"Ulvane Studio Files (*.ulv)", "*.ulv"},
    {"Drevantis OBJ Files (*.obj)", "*.obj"},
    {"Drafnel Files (*.dxf)", "*.dxf"},
    {"Biovision Files (*.bvh)", "*.bvh"},
    {"MotionAnalysis Files (*.htr;*.trc)", "*.htr;*.trc"},
    {"Acclaim Files (*.asf;*.amc)", "*.asf;*.amc"},
    {"Vicon Files (*.c3d)", "*.c3d"},
    {"Adaptive Optics Files (*.aoa)", "*.aoa"},
    {"Superfluo Files (*.mcd)", "*.mcd"},
    {"ZIP Files (*.zip)", "*.zip"},
};

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// The error box; where no box can be shown (no display, no fonts for it) the text goes to the
// standard error stream, so a failure is never silent.
void ShowError(const Platform::Window* owner, const char* text)
{
    if (!Platform::ShowMessageBox(owner, "Error", text, Platform::MessageBoxIcon::Error))
        std::fprintf(stderr, "Orvanta: %s\n", text);
}

EventHandler Handler(EventCallback callback, void* context)
{
    EventHandler handler;
    handler.callback = callback;
    handler.context = context;
    return handler;
}

} // namespace

void InstallAllocationHooks()
{
    if (kSanitized) return;
    QelSetMallocHandler(&HeapMalloc);
    QelSetCallocHandler(&HeapCalloc);
    QelSetReallocHandler(&HeapRealloc);
    QelSetFreeHandler(&HeapFree);
}

void OrvantaApp::GetVersionStrings(QelString& productName, QelString& productVersion)
{
    productName = ORV_PRODUCT_NAME;
    productVersion = ORV_PRODUCT_VERSION;
}

bool OrvantaApp::Init(const char* commandLine)
{
    QelString name, version;
    GetVersionStrings(name, version);
    char text[1024];
    std::snprintf(text, sizeof(text), "%s (v%s)", name.Buffer(), version.Buffer());
    title = text;

    if (!window.Create(title.Buffer(), kClientWidth, kClientHeight,
                       Platform::Window::kOpenGL | Platform::Window::kResizable))
        return false;
    window.SetMinimumSize(kMinimumSize, kMinimumSize);
    static uint8_t icon[kOrvantaIconSize * kOrvantaIconSize * 4];
    DrawOrvantaIcon(icon, kOrvantaIconSize);
    window.SetIcon(icon, kOrvantaIconSize, kOrvantaIconSize); // a window without one still works
    window.AcceptFileDrops(true);
    window.Show();

    RendererInitParams params;
    params.viewport = Platform::Gfx::Viewport{0.0f, 0.0f, float(kClientWidth), float(kClientHeight), 0.0f, 1.0f};
    params.window = window.NativeHandle();
    params.fullscreen = false;
    params.VerticalSyncEnable = true;
    if (!viewport.Initialize(params)) {
        char message[1024];
        std::snprintf(message, sizeof(message), "Failed to initialize graphic context!\n\nReason:\n%s", GetErrorText());
        ShowError(&window, message);
        return false;
    }

    viewport.Register(kEventDrawFrame, Handler(&OrvantaApp::OnDrawFrame, this));
    viewport.Register(kEventOpenDialog, Handler(&OrvantaApp::OnOpenFileDialog, this));
    viewport.Register(kEventOpenUrl, Handler(&OrvantaApp::OnOpenUrl, this));
    viewport.Register(kEventSaveSetting, Handler(&OrvantaApp::OnSaveSetting, this));
    ReadSettings();

    // A file that cannot be shown is told, and the window stays open on what there is.
    LoadFile(commandLine);
    return true;
}

int OrvantaApp::Run()
{
    Platform::Event event;
    while (!quitting) {
        if (window.PollEvent(event))
            WindowProc(event);
        else
            DrawFrame();
    }
    return 0;
}

void OrvantaApp::WindowProc(const Platform::Event& event)
{
    using Platform::EventKind;
    switch (event.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
        OnKey(int(event.kind), event.key, event.modifiers);
        break;
    case EventKind::ButtonDown:
    case EventKind::DoubleClick:
    case EventKind::MouseMove:
    case EventKind::ButtonUp:
        OnMouse(int(event.kind), event.buttons, event.modifiers, event.x, event.y);
        break;
    case EventKind::Wheel:
        OnMouseWheel(event.wheelNotches, event.x, event.y);
        break;
    case EventKind::Resize:
        OnWindowEvent(kEventResize, event.width, event.height);
        break;
    case EventKind::FileDrop:
        if (event.path) LoadFile(event.path);
        break;
    case EventKind::Quit:
        quitting = true;
        break;
    default:
        break;
    }
}

void OrvantaApp::DrawFrame()
{
    viewport.Advance();
    viewport.Present();
}

bool OrvantaApp::OnDrawFrame(void* app, void*)
{
    // Frames are asked for from inside an import, which polls no events: the end request is
    // looked for here, and the import stops so that the program ends at once.
    auto* self = static_cast<OrvantaApp*>(app);
    if (!self->quitting && self->window.QuitRequested()) {
        self->quitting = true;
        self->viewport.StopImport();
    }
    self->DrawFrame();
    return true;
}

bool OrvantaApp::OnOpenFileDialog(void* app, void*)
{
    std::string path;
    if (!Platform::ShowOpenFileDialog("Open File", kOpenFilters, sizeof(kOpenFilters) / sizeof(kOpenFilters[0]), path))
        return false;
    return static_cast<OrvantaApp*>(app)->LoadFile(path.c_str());
}

bool OrvantaApp::OnOpenUrl(void*, void* argument)
{
    if (argument) Platform::OpenUrl(static_cast<const char*>(argument));
    return true;
}

bool OrvantaApp::OnSaveSetting(void* app, void* argument)
{
    if (!argument) return false;
    return SettingsStore::SaveSetting(static_cast<OrvantaApp*>(app)->viewport, *static_cast<const int*>(argument));
}

bool OrvantaApp::ReadSettings()
{
    return SettingsStore::ReadSettings(viewport);
}

bool OrvantaApp::LoadFile(const char* path)
{
    const bool loaded = viewport.Load(path);
    // Stopped because the program is ending: no one is left to tell.
    if (quitting) return loaded;
    if (!loaded) {
        ShowLoadFailure(path);
    } else if (!viewport.GetLoadReport().IsEmpty()) {
        // A partial scene is never shown without a word.
        char message[2048];
        std::snprintf(message, sizeof(message), "\"%s\" was read with damage; what is shown may be incomplete.\n\n%s",
                      path ? path : "", viewport.GetLoadReport().Buffer());
        ShowMessage(message);
    }
    return loaded;
}

void OrvantaApp::ShowLoadFailure(const char* path)
{
    const QelString& reason = viewport.GetLoadError();
    char message[2048];
    std::snprintf(message, sizeof(message), "Cannot open \"%s\".\n%s", path ? path : "",
                  reason.IsEmpty() ? "The file could not be read." : reason.Buffer());
    ShowMessage(message);
}

void OrvantaApp::ShowMessage(const char* text)
{
    // Over the drawn window, where the user looks, and it blocks nothing: the message movie holds
    // it until the next key or button press or the next file. Always on the error stream too.
    std::fprintf(stderr, "Orvanta: %s\n", text);
    UIManager* ui = viewport.GetUIManager();
    if (!ui || !ui->ShowMessage(text)) ShowError(&window, text);
}

void OrvantaApp::OnKey(int kind, uint32_t key, uint32_t modifiers)
{
    viewport.HandleEvent(MakeKeyEvent(kind, key, modifiers));
}

void OrvantaApp::OnMouse(int kind, uint32_t buttons, uint32_t modifiers, float x, float y)
{
    viewport.HandleEvent(MakeMouseEvent(kind, buttons, modifiers, x, y));
}

void OrvantaApp::OnMouseWheel(float notches, float x, float y)
{
    // Wheel records carry no modifiers and no buttons.
    viewport.HandleEvent(MakeMouseEvent(kEventWheel, 0, 0, x, y, notches));
}

void OrvantaApp::OnWindowEvent(int kind, int width, int height)
{
    const ViewerEvent begin = MakeWindowEvent(kEventResizeBegin, 1, 1);
    switch (kind) {
    case kEventResizeBegin:
        viewport.HandleEvent(begin);
        inResize = true;
        break;
    case kEventResize:
        lastWidth = width;
        lastHeight = height;
        if (inResize) break;
        // Outside an interactive resize (always, where the window system has none) the targets
        // follow at once.
        viewport.HandleEvent(begin);
        viewport.HandleEvent(MakeWindowEvent(kEventResizeEnd, width > 1 ? width : 1, height > 1 ? height : 1));
        break;
    case kEventResizeEnd:
        viewport.HandleEvent(
            MakeWindowEvent(kEventResizeEnd, lastWidth > 1 ? lastWidth : 1, lastHeight > 1 ? lastHeight : 1));
        inResize = false;
        break;
    default:
        break;
    }
}

int OrvantaMain(int argc, char** argv)
{
    InstallAllocationHooks();
    // The window system stays up until the process ends: stopping it unloads the display and GL
    // libraries, and what they leave behind can then no longer be told apart from our own leaks.
    Platform::StartVideo();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    OrvantaApp* app = QelNew<OrvantaApp>();
    if (!app) {
        ShowError(nullptr, "Not enough memory to start Orvanta.");
        return 1;
    }
    int exitCode = 1;
    if (app->Init(commandLine.c_str())) exitCode = app->Run();
    QelDelete(app);
    return exitCode;
}

} // namespace Tessarin
