// The viewer's bridge to the UI middleware: the back end and a 2D renderer on the renderer's
// device, a movie loader (the viewer's file opener, zlib, four image readers, script support) and
// the six views at fixed indices. It sees window and pointer records before the viewport, advances
// and draws the visible views over the 3D view, refreshes them all when the viewport's state
// changes (event 3) and decodes texture images held in memory. One per viewport, UI thread only.
#pragma once

#include "sdk/core/QelArray.h"
#include "ui/player/MovieMemoryParams.h"

#include <cstdint>

namespace Vantorium::Render {
class Renderer2D;
namespace D3D1x {
class HAL;
}
} // namespace Vantorium::Render
namespace Vantorium::Wqo {
class Loader;
}

namespace Tessarin {

class UIViewInstance;
class Viewport;
struct ViewerEvent;

// Fixed view indices.
enum UIViewIndex : int {
    kViewMessage = 0,
    kViewHUD = 1,
    kViewMenu = 2,
    kViewSettings = 3,
    kViewLoading = 4,
    kViewAbout = 5,
    kViewCount = 6,
};

// Visibility sets, in view-index order.
extern const bool kDefaultViewSet[kViewCount];
extern const bool kMenuViewSet[kViewCount];
extern const bool kAboutViewSet[kViewCount];
extern const bool kLoadingViewSet[kViewCount];
extern const bool kSettingsViewSet[kViewCount];

// DecodeImage's result: rows of width x 4 bytes, top row first, red, green, blue, alpha. The
// caller frees pixels and then the record with QelFree.
struct DecodedImage {
    uint8_t* pixels;
    int32_t byteSize;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
};

class UIManager {
public:
    // The viewport must have its renderer with a device and the window's size. A manager whose
    // back end cannot be made stays not ready: no loader, no views, and every call does nothing.
    UIManager(Viewport* viewport, uint8_t initializeValue);
    virtual ~UIManager();
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    bool IsReady() const { return ready; }
    void SetViewsVisible(const bool flags[kViewCount]);
    // The default set when the menu shows, else the menu set.
    void ToggleMenu();
    void ShowMessageView();
    // The message view's message over the 3D view (empty text clears it); false without a message
    // view that has its movie, so the caller can say it another way.
    bool ShowMessage(const char* text);
    // Takes a shown message away; true when there was one.
    bool ClearMessage();
    // The menu or the about screen lies over the 3D view: the view's keys wait.
    bool CoversView() const;
    void HideView(int index);
    void ToggleView(int index);
    void Advance(float seconds);
    void SetDPI(float dpi);
    void SetInterfaceScale(float scale);
    float GetInterfaceScale() const { return interfaceScale; }
    uint8_t GetInitializeValue() const { return initializeValue; }
    // The memory parameters of the viewer's movies: their loads and their script heaps stay within
    // the default movie memory budget.
    static Vantorium::Wqo::MovieMemoryParams GetMovieParams();
    // One run of a movie's scripts from the viewer ends with ScriptTimeoutError past this.
    static constexpr double kScriptTimeLimit = 15.0;
    // True when a view consumed the record.
    bool HandleInputEvent(const ViewerEvent& event);
    // The back end's hold on the renderer's targets, let go before they are remade and taken
    // again (those bound then) afterwards; each does nothing when already done.
    void ReleaseRenderTargets();
    void ReacquireRenderTargets();
    // The callback of the viewport's event 3; a refresh that fires event 3 again does not recurse.
    bool RefreshViews();
    // Draws the visible views, later indices over earlier ones.
    void Render();
    // 0 decoded, 1 no loader or unreadable bytes, 2 out of memory.
    int DecodeImage(DecodedImage** out, const void* data, int size);

    int GetViewCount() const { return views.GetCount(); }
    // The view at the index, or null.
    UIViewInstance* GetView(int index) const;
    Viewport* GetViewport() const { return viewport; }
    Vantorium::Wqo::Loader* GetLoader() const { return loader; }

    // The list position of an interface scale (2 for any other scale) and the scale of a position
    // (1.0 for any other position).
    static int ScaleToPosition(float scale);
    static float PositionToScale(int position);

private:
    static bool OnStateChanged(void* manager, void* argument);

    Vantorium::Render::D3D1x::HAL* hal = nullptr;
    Vantorium::Render::Renderer2D* renderer2D = nullptr;
    Vantorium::Wqo::Loader* loader = nullptr;
    QelArray<UIViewInstance*> views;
    Viewport* viewport = nullptr;
    bool ready = false;
    bool refreshing = false;
    uint8_t initializeValue = 0;
    float interfaceScale = 1.0f;
};

} // namespace Tessarin
