#include "viewer/ui/LoadingView.h"

#include "viewer/Viewport.h"
#include "viewer/render/Renderer.h"

#include <cstdlib>
#include <ctime>

namespace Tessarin {

const char* const LoadingView::kTips[kTipCount] = {
    "Available cameras can be selected using the top left dropdown menu.",
    "The camera dropdown menu will always contain a set of default cameras.",
    "Additional cameras from scenes will be added to the camera dropdown menu.",
    "Available animation takes can be selected using the top right dropdown menu.",
    "Additional animation takes from scenes will be added to the take dropdown menu.",
    "Open new scenes using the bottom left document-like icon button.",
    "Show settings panel using the bottom right gear-like icon button.",
    "Display scene 3D grid can be toggled in settings panel.",
    "Display scene 3D axis can be toggled in settings panel.",
    "Display scene statistics, such as FPS, can be toggled in settings panel.",
    "Displayed object mode can be selected in settings panel.",
    "Show bones, effectors and other gizmos by selecting Object Display Mode: All.",
    "Select shading mode from top bar button or settings panel.",
    "Toggle wireframe overlay from top bar button or settings panel.",
    "Toggle scene lights from top bar button or settings panel.",
    "Enabling scene lights might affect performance.",
    "Real-time shadow maps can be toggled in settings panel.",
    "Toggle real-time tessellation from top bar button or settings panel.",
    "Enabling tessellation might affect performance.",
    "Dynamic tessellation will preserve triangles size on screen, in pixels.",
    "Static tessellation will divide triangles by the specified amount.",
    "Frame camera view on all visible objects from top bar button.",
    "Set camera focus point by double clicking/tapping any parts of geometry.",
    "Time display mode can be set to Frames or Timecode from settings panel.",
    "Toggle time cursor snapping on frames in settings panel.",
    "Select user interface scaling in settings panel.",
    "Toggle geometry deformations in settings panel.",
    "Toggle back-face culling in settings panel.",
    "Toggle display vsync in settings panel.",
    "Scenes packaged in a .zip file can be opened directly without unpacking.",
    "Only the first scene found in a .zip file will be opened.",
    "File formats that does not support embedding can be packaged in a .zip file.",
    "Many 3D file formats are supported, such as QEL, Collada, OBJ, ULV and more.",
    "Comments and problem reports are welcome at orvanta-feedback@example.org.",
    "Right-click anywhere in view to show or hide user interface.",
    "Press 'C' key to cycle through all cameras.",
    "Press 'D' key to cycle through object display modes.",
    "Press 'A' or 'F' key to frame camera view on all visible objects.",
    "Press 'T' key to cycle through all animation takes.",
    "Press 'F1' key to set wireframe shading mode.",
    "Press 'Shift'+'F1' keys to toggle wireframe overlay.",
    "Press 'F2' key to set faceted shading mode.",
    "Press 'F3' key to set material shading mode.",
    "Press 'F4' key to set textured shading mode.",
    "Press 'F5' key to toggle scene lights.",
    "Press 'F6' key to toggle real-time shadows.",
    "Press 'F7' key to toggle real-time tessellation.",
    "Press 'Spacebar' key to toggle play/pause.",
    "Press 'Home' key to rewind time to start.",
    "Press 'End' key to fast forward time to end.",
    "Press 'Left Arrow' key to step back one frame.",
    "Press 'Right Arrow' key to step forward one frame.",
    "Press 'Escape' to open application main menu.",
    "Press 'Ctrl'+'O' keys to quickly show file open dialog.",
    "Press 'Alt'+'Enter' keys to toggle full screen mode.",
};

LoadingView::LoadingView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader)
    : UIViewInstance(manager, viewport, "loading.swf", loader)
{
    std::srand(unsigned(std::time(nullptr)));
    // Each tip goes in below the current count, never at the end: the first stays last.
    for (int64_t i = 0; i < kTipCount; ++i) {
        const int count = tipOrder.GetCount();
        tipOrder.InsertAt(count ? std::rand() % count : 0, i);
    }
    tipOrder.Resize(tipOrder.GetCount());
    if (!movie) return;
    Fetch(titleLabel, "TitleLabel");
    Fetch(progressLabel, "ProgressLabel");
    Fetch(progressBar, "ProgressBar");
    Fetch(tipLabel, "TipLabel");
}

LoadingView::~LoadingView()
{
    tipLabel.Release();
    progressBar.Release();
    progressLabel.Release();
    titleLabel.Release();
}

bool LoadingView::Advance(float seconds)
{
    if (!UIViewInstance::Advance(seconds)) return false;
    QelString text;
    const float percent = viewport ? viewport->GetProgress(&text) : 0.0f;
    SetText(titleLabel, "text", "Loading...");
    SetText(progressLabel, "text", text.Buffer());
    SetNumber(progressBar, "value", double(percent));
    return true;
}

QelString LoadingView::NextTip()
{
    const Renderer* renderer = viewport ? viewport->GetRenderer() : nullptr;
    const bool tessellation = renderer && renderer->TessellationSupported();
    // At most one pass over the order: some tip always remains.
    for (int tries = 0; tries < kTipCount; ++tries) {
        const int64_t index = tipOrder[tipCursor];
        tipCursor = (tipCursor + 1) % kTipCount;
        QelString text("Tip: ");
        text += kTips[index];
        if (!tessellation && text.ToLower().Find("tessellation") >= 0) continue;
        return text;
    }
    return QelString();
}

void LoadingView::Refresh()
{
    if (!visible || !IsUsable(tipLabel)) return;
    const QelString tip = NextTip();
    SetText(tipLabel, "text", tip.Buffer());
}

} // namespace Tessarin
