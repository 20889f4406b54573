// Keyboard, mouse, navigation and window records: the key table and the mouse gestures of the
// camera manipulator.
#include "viewer/Viewport.h"

#include "platform/ui/PlatformKeys.h"
#include "sdk/scene/QelCameraManipulator.h"
#include "viewer/ViewerEvent.h"
#include "viewer/render/Renderer.h"
#include "viewer/ui/UIManager.h"

namespace Tessarin {

namespace {

using namespace Platform;

enum class KeyAction {
    GoToStart,
    GoToEnd,
    TogglePlay,
    ToggleMenu,
    StepBackward,
    StepForward,
    Wireframe,
    Faceted,
    Material,
    Textured,
    ToggleLights,
    ToggleShadows,
    ToggleTessellation,
    FrameAll,
    NextCamera,
    CycleDisplayMode,
    NextTake,
    ToggleWireframeOverlay,
    OpenDialog,
};

struct KeyBinding {
    uint32_t modifiers; // Shift, Ctrl and Alt, compared exactly
    uint32_t key;
    KeyAction action;
};

constexpr uint32_t kModifierMask = kModShift | kModControl | kModAlt;

// Digits are those of the main keyboard; the keypad's do nothing.
constexpr KeyBinding kKeyBindings[] = {
    {0, kKeyBackspace, KeyAction::GoToStart},
    {0, kKeyHome, KeyAction::GoToStart},
    {0, kKeyEnd, KeyAction::GoToEnd},
    {0, kKeyEnter, KeyAction::TogglePlay},
    {0, kKeySpace, KeyAction::TogglePlay},
    {0, kKeyEscape, KeyAction::ToggleMenu},
    {0, kKeyLeft, KeyAction::StepBackward},
    {0, kKeyComma, KeyAction::StepBackward},
    {0, kKeyRight, KeyAction::StepForward},
    {0, kKeyPeriod, KeyAction::StepForward},
    {0, kKey0 + 4, KeyAction::Wireframe},
    {0, kKeyF1, KeyAction::Wireframe},
    {0, kKeyF1 + 1, KeyAction::Faceted},
    {0, kKey0 + 5, KeyAction::Material},
    {0, kKeyF1 + 2, KeyAction::Material},
    {0, kKey0 + 6, KeyAction::Textured},
    {0, kKeyF1 + 3, KeyAction::Textured},
    {0, kKey0 + 7, KeyAction::ToggleLights},
    {0, kKeyF1 + 4, KeyAction::ToggleLights},
    {0, kKey0 + 8, KeyAction::ToggleShadows},
    {0, kKeyF1 + 5, KeyAction::ToggleShadows},
    {0, kKey0 + 9, KeyAction::ToggleTessellation},
    {0, kKeyF1 + 6, KeyAction::ToggleTessellation},
    {0, kKeyA, KeyAction::FrameAll},
    {0, kKeyA + ('F' - 'A'), KeyAction::FrameAll},
    {0, kKeyA + ('C' - 'A'), KeyAction::NextCamera},
    {0, kKeyA + ('D' - 'A'), KeyAction::CycleDisplayMode},
    {0, kKeyA + ('T' - 'A'), KeyAction::NextTake},
    {kModShift, kKey0 + 4, KeyAction::ToggleWireframeOverlay},
    {kModShift, kKeyF1, KeyAction::ToggleWireframeOverlay},
    {kModControl, kKeyLeft, KeyAction::GoToStart},
    {kModControl, kKeyRight, KeyAction::GoToEnd},
    {kModControl, kKeyA + ('O' - 'A'), KeyAction::OpenDialog},
    {kModAlt, kKeyComma, KeyAction::StepBackward},
    {kModAlt, kKeyPeriod, KeyAction::StepForward},
};

// Mouse records: buttons in word 2, x and y in words 3 and 4, wheel notches in word 5.
uint32_t Buttons(const ViewerEvent& e)
{
    return uint32_t(e.word[0].i);
}
float X(const ViewerEvent& e)
{
    return e.word[1].f;
}
float Y(const ViewerEvent& e)
{
    return e.word[2].f;
}

} // namespace

void Viewport::HandleEvent(const ViewerEvent& event)
{
    if (!renderer) return;
    // A size change ends: the renderer makes its new targets first and binds them, so that the UI
    // back end takes those and not the ones just let go.
    if (event.kind == kEventResizeEnd) {
        HandleWindowEvent(event);
        renderer->BindMainTarget();
        if (uiManager) uiManager->HandleInputEvent(event);
        return;
    }
    // A message over the view goes at the next key or button press, which does what it does too.
    if (uiManager && (event.kind == kEventKeyDown || event.kind == kEventButtonDown)) uiManager->ClearMessage();
    // The UI manager sees every other record first and may consume it.
    if (uiManager && uiManager->HandleInputEvent(event)) return;
    switch (event.kind) {
    case kEventKeyDown:
    case kEventKeyUp:
        HandleKey(event);
        break;
    case kEventButtonDown:
    case kEventDoubleClick:
    case kEventMouseMove:
    case kEventButtonUp:
    case kEventWheel:
        HandleMouse(event);
        break;
    case kEventNavigationBegin:
    case kEventNavigationDrag:
    case kEventNavigationEnd:
        HandleNavigation(event);
        break;
    case kEventResizeBegin:
    case kEventResize:
    case kEventResizeEnd:
        HandleWindowEvent(event);
        break;
    default:
        break;
    }
}

void Viewport::HandleKey(const ViewerEvent& event)
{
    if (event.kind != kEventKeyDown) return;
    const uint32_t modifiers = uint32_t(event.modifiers) & kModifierMask;
    const uint32_t key = uint32_t(event.word[0].i);
    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.modifiers != modifiers || binding.key != key) continue;
        // Behind the menu and the about screen only Escape acts.
        if (binding.action != KeyAction::ToggleMenu && uiManager && uiManager->CoversView()) return;
        switch (binding.action) {
        case KeyAction::GoToStart: GoToStart(); break;
        case KeyAction::GoToEnd: GoToEnd(); break;
        case KeyAction::TogglePlay: TogglePlay(); break;
        case KeyAction::ToggleMenu:
            if (uiManager) uiManager->ToggleMenu();
            break;
        case KeyAction::StepBackward: StepBackward(); break;
        case KeyAction::StepForward: StepForward(); break;
        case KeyAction::Wireframe: SetShadingMode(0); break;
        case KeyAction::Faceted: SetShadingMode(1); break;
        case KeyAction::Material: SetShadingMode(2); break;
        case KeyAction::Textured: SetShadingMode(3); break;
        case KeyAction::ToggleLights: ToggleLights(); break;
        case KeyAction::ToggleShadows: ToggleShadows(); break;
        case KeyAction::ToggleTessellation: ToggleTessellation(); break;
        case KeyAction::FrameAll: FrameAll(); break;
        case KeyAction::NextCamera: NextCamera(); break;
        case KeyAction::CycleDisplayMode: CycleDisplayMode(); break;
        case KeyAction::NextTake: NextTake(); break;
        case KeyAction::ToggleWireframeOverlay: ToggleWireframeOverlay(); break;
        case KeyAction::OpenDialog: Fire(kEventOpenDialog); break;
        }
        return;
    }
}

void Viewport::HandleMouse(const ViewerEvent& event)
{
    const uint32_t modifiers = uint32_t(event.modifiers) & kModifierMask;
    // A plain right click shows or hides the HUD, with or without a scene to navigate.
    if (event.kind == kEventButtonDown && Buttons(event) == kButtonRight && modifiers == 0) {
        if (uiManager && uiManager->GetViewCount() > 1) uiManager->ToggleView(kViewHUD);
        return;
    }
    QelCameraManipulator* manipulator = cameraManipulator;
    if (!manipulator) return;
    switch (event.kind) {
    case kEventButtonDown:
        switch (Buttons(event)) {
        case kButtonLeft:
            if (modifiers == 0 || modifiers == (kModShift | kModControl) || modifiers == kModAlt ||
                modifiers == (kModControl | kModAlt))
                manipulator->BeginOperation(kQelManipulateOrbit, X(event), Y(event));
            else if (modifiers == kModShift)
                manipulator->BeginOperation(kQelManipulatePan, X(event), Y(event));
            else if (modifiers == kModControl)
                manipulator->BeginOperation(kQelManipulateDolly, X(event), Y(event));
            break;
        case kButtonRight:
            if (modifiers == kModAlt) {
                manipulator->InvertY.Set(true);
                manipulator->BeginOperation(kQelManipulateDolly, X(event), Y(event));
            }
            break;
        case kButtonMiddle:
            if (!(modifiers & (kModShift | kModControl)))
                manipulator->BeginOperation(kQelManipulatePan, X(event), Y(event));
            break;
        default:
            break;
        }
        break;
    case kEventDoubleClick:
        if (Buttons(event) == kButtonLeft)
            manipulator->FocusOnPoint(X(event), Y(event), renderer && renderer->CullingEnable, GetEvaluationTime());
        break;
    case kEventMouseMove:
        if (manipulator->GetOperation() != kQelManipulateNone) manipulator->Move(X(event), Y(event), 0.0f);
        break;
    case kEventButtonUp:
        manipulator->InvertY.Set(false);
        manipulator->EndOperation();
        break;
    case kEventWheel:
        manipulator->Operate(kQelManipulateDolly, 0.0f, event.word[3].f * -150.0f, 0.0f);
        break;
    default:
        break;
    }
}

void Viewport::HandleNavigation(const ViewerEvent& event)
{
    if (!cameraManipulator) return;
    const float x = event.word[0].f, y = event.word[1].f, z = event.word[2].f;
    switch (event.kind) {
    case kEventNavigationBegin:
        cameraManipulator->BeginOperation(kQelManipulatePanAndDolly, x, y);
        break;
    case kEventNavigationDrag:
        cameraManipulator->Move(x, y, z);
        break;
    case kEventNavigationEnd:
        cameraManipulator->EndOperation();
        break;
    default:
        break;
    }
}

void Viewport::HandleWindowEvent(const ViewerEvent& event)
{
    if (!renderer) return;
    renderer->HandleWindowEvent(event);
    if (cameraManipulator) {
        cameraManipulator->ViewportWidth.Set(float(renderer->GetWidth()));
        cameraManipulator->ViewportHeight.Set(float(renderer->GetHeight()));
    }
}

} // namespace Tessarin
