#include "viewer/ui/UIManager.h"

#include "sdk/core/QelMemory.h"
#include "ui/kernel/MemoryFile.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieMemoryBudget.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/core/Renderer2D.h"
#include "ui/render/d3d1x/HAL.h"
#include "ui/render/image/DDSFileReader.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageSource.h"
#include "ui/render/image/JPEGFileReader.h"
#include "ui/render/image/PNGFileReader.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/RowConverters.h"
#include "ui/render/image/TGAFileReader.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/script/AS3Support.h"
#include "viewer/ViewerEvent.h"
#include "viewer/Viewport.h"
#include "viewer/render/RendererDX11.h"
#include "viewer/ui/AboutView.h"
#include "viewer/ui/HUDView.h"
#include "viewer/ui/LoadingView.h"
#include "viewer/ui/MemoryFileOpener.h"
#include "viewer/ui/MenuView.h"
#include "viewer/ui/MessageView.h"
#include "viewer/ui/SettingsView.h"

#include <cstring>
#include <new>

namespace Tessarin {

namespace Render = Vantorium::Render;
namespace Wqo = Vantorium::Wqo;

const bool kDefaultViewSet[kViewCount] = {true, true, false, false, false, false};
const bool kMenuViewSet[kViewCount] = {false, false, true, false, false, false};
const bool kAboutViewSet[kViewCount] = {false, false, false, false, false, true};
const bool kLoadingViewSet[kViewCount] = {false, false, false, false, true, false};
const bool kSettingsViewSet[kViewCount] = {true, true, false, true, false, false};

namespace {

const float kScales[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f};

template <typename T> T* MakeView(UIManager* manager, Viewport* viewport, Wqo::Loader* loader)
{
    void* storage = QelMalloc(sizeof(T));
    return storage ? new (storage) T(manager, viewport, loader) : nullptr;
}

} // namespace

int UIManager::ScaleToPosition(float scale)
{
    for (int i = 0; i < 5; ++i)
        if (scale == kScales[i]) return i;
    return 2;
}

float UIManager::PositionToScale(int position) { return position >= 0 && position < 5 ? kScales[position] : 1.0f; }

Wqo::MovieMemoryParams UIManager::GetMovieParams()
{
    Wqo::MovieMemoryParams params = Wqo::MovieMemoryParams::Defaults();
    params.HeapLimitMultiplier = 0.25f;
    params.MemoryBudget = Wqo::MovieMemoryBudget::GetDefaultLimit();
    return params;
}

UIManager::UIManager(Viewport* viewport_, uint8_t initializeValue_)
    : viewport(viewport_), initializeValue(initializeValue_)
{
    EventHandler handler;
    handler.callback = &UIManager::OnStateChanged;
    handler.context = this;
    if (viewport) viewport->Register(kEventStateChanged, handler);

    auto* renderer = viewport ? dynamic_cast<RendererDX11*>(viewport->GetRenderer()) : nullptr;
    if (!renderer || !renderer->GetDevice()) return;
    hal = new Render::D3D1x::HAL();
    if (!hal) return;
    renderer2D = new Render::Renderer2D(hal, &Render::GlyphCache::Create);
    if (!renderer2D || !renderer2D->GetImpl()) return;
    Render::D3D1x::HALInitParams params;
    params.QueueEntryCount = 256;
    params.pDevice = renderer->GetDevice();
    params.pContext = renderer->GetContext();
    if (!hal->InitHAL(params)) return;

    auto* plainOpener = new Wqo::FileOpener();
    auto* zlib = new Wqo::ZlibSupport();
    loader = new Wqo::Loader(plainOpener, zlib);
    loader->SetMemoryParams(GetMovieParams());
    plainOpener->Release();
    zlib->Release();
    auto* opener = new MemoryFileOpener();
    loader->SetState(Wqo::StateBag::State_FileOpener, opener);
    auto* images = new Wqo::ImageFileHandlerRegistry(false);
    images->GetRegistry().AddHandler(&Render::JPEG::FileReader::Instance);
    images->GetRegistry().AddHandler(&Render::TGA::FileReader::Instance);
    images->GetRegistry().AddHandler(&Render::PNG::FileReader::Instance);
    images->GetRegistry().AddHandler(&Render::DDS::FileReader::Instance);
    loader->SetState(Wqo::StateBag::State_ImageFileHandlerRegistry, images);
    auto* script = new Wqo::AS3Support();
    script->ScriptTimeLimit = kScriptTimeLimit;
    loader->SetState(Wqo::StateBag::State_AS3Support, script);

    views.Resize(kViewCount);
    for (int i = 0; i < kViewCount; ++i) views[i] = nullptr;
    views[kViewAbout] = MakeView<AboutView>(this, viewport, loader);
    views[kViewHUD] = MakeView<HUDView>(this, viewport, loader);
    views[kViewLoading] = MakeView<LoadingView>(this, viewport, loader);
    views[kViewMenu] = MakeView<MenuView>(this, viewport, loader);
    views[kViewMessage] = MakeView<MessageView>(this, viewport, loader);
    views[kViewSettings] = MakeView<SettingsView>(this, viewport, loader);
    bool complete = true;
    for (int i = 0; i < kViewCount; ++i) complete = complete && views[i];
    if (complete) {
        SetViewsVisible(kDefaultViewSet);
        for (int i = 0; i < kViewCount; ++i) views[i]->SetDPI(72.0f);
        ready = true;
    }
    script->Release();
    images->Release();
    opener->Release();
}

UIManager::~UIManager()
{
    // The viewport may outlive this manager (it is remade with the renderer): no refresh may
    // reach it afterwards.
    EventHandler handler;
    if (viewport && viewport->GetHandler(kEventStateChanged, handler) && handler.context == this)
        viewport->Unregister(kEventStateChanged);
    for (int i = 0; i < views.GetCount(); ++i) {
        if (!views[i]) continue;
        views[i]->~UIViewInstance();
        QelFree(views[i]);
    }
    views.Clear();
    delete loader;
    loader = nullptr;
    if (renderer2D) renderer2D->Release();
    if (hal) hal->Release();
}

UIViewInstance* UIManager::GetView(int index) const
{
    return index >= 0 && index < views.GetCount() ? views[index] : nullptr;
}

void UIManager::SetViewsVisible(const bool flags[kViewCount])
{
    if (views.GetCount() != kViewCount) return;
    for (int i = 0; i < kViewCount; ++i)
        if (views[i]) views[i]->SetVisible(flags[i]);
}

void UIManager::ToggleMenu()
{
    if (!ready) return;
    SetViewsVisible(views[kViewMenu]->IsVisible() ? kDefaultViewSet : kMenuViewSet);
}

void UIManager::ShowMessageView()
{
    if (UIViewInstance* view = GetView(kViewMessage)) view->Show();
}

bool UIManager::ShowMessage(const char* text)
{
    auto* view = ready ? static_cast<MessageView*>(GetView(kViewMessage)) : nullptr;
    if (!view || !view->GetMovie()) return false;
    view->SetMessage(text);
    return true;
}

bool UIManager::ClearMessage()
{
    auto* view = ready ? static_cast<MessageView*>(GetView(kViewMessage)) : nullptr;
    if (!view || !view->HasMessage()) return false;
    view->SetMessage("");
    return true;
}

bool UIManager::CoversView() const
{
    for (int index : {kViewMenu, kViewAbout})
        if (const UIViewInstance* view = GetView(index); view && view->IsVisible()) return true;
    return false;
}

void UIManager::HideView(int index)
{
    if (UIViewInstance* view = GetView(index)) view->Hide();
}

void UIManager::ToggleView(int index)
{
    if (UIViewInstance* view = GetView(index)) view->Toggle();
}

void UIManager::Advance(float seconds)
{
    for (int i = 0; i < views.GetCount(); ++i)
        if (views[i]) views[i]->Advance(seconds);
}

void UIManager::SetDPI(float dpi)
{
    for (int i = 0; i < views.GetCount(); ++i)
        if (views[i]) views[i]->SetDPI(dpi);
}

void UIManager::SetInterfaceScale(float scale)
{
    interfaceScale = scale;
    for (int i = 0; i < views.GetCount(); ++i)
        if (views[i]) views[i]->SetScale(scale);
}

void UIManager::ReleaseRenderTargets()
{
    if (ready) hal->ReleaseRenderTargets();
}

void UIManager::ReacquireRenderTargets()
{
    if (ready) hal->ReacquireRenderTargets();
}

bool UIManager::HandleInputEvent(const ViewerEvent& event)
{
    if (!ready) return false;
    if (event.kind == kEventResizeBegin) ReleaseRenderTargets();
    else if (event.kind == kEventResizeEnd) ReacquireRenderTargets();
    for (int i = views.GetCount() - 1; i >= 0; --i)
        if (views[i] && views[i]->HandleEvent(event)) return true;
    switch (event.kind) {
    case kEventButtonDown:
    case kEventNavigationBegin: HideView(kViewSettings); break;
    case kEventMouseMove:
    case kEventNavigationDrag:
        if (!viewport || !viewport->IsNavigating()) break;
        [[fallthrough]];
    case kEventWheel:
        HideView(kViewSettings);
        HideView(kViewHUD);
        break;
    default: break;
    }
    return false;
}

bool UIManager::OnStateChanged(void* manager, void*) { return static_cast<UIManager*>(manager)->RefreshViews(); }

bool UIManager::RefreshViews()
{
    if (refreshing) return true;
    refreshing = true;
    for (int i = 0; i < views.GetCount(); ++i)
        if (views[i]) views[i]->Refresh();
    refreshing = false;
    return true;
}

void UIManager::Render()
{
    if (!ready || views.GetCount() == 0 || !renderer2D->StartFrame()) return;
    for (int i = 0; i < views.GetCount(); ++i) {
        if (!views[i] || !views[i]->IsVisible()) continue;
        Render::RTHandle handle = views[i]->GetDisplayHandle();
        if (handle.NextCapture(renderer2D->GetRenderNotify())) renderer2D->DrawTree(handle.GetRenderEntry());
    }
    renderer2D->FinishFrame();
}

int UIManager::DecodeImage(DecodedImage** out, const void* data, int size)
{
    if (out) *out = nullptr;
    if (!loader || !out || !data || size <= 0) return 1;
    // The kernel's memory file counts a file without a name as not valid; this name has no
    // extension, so only the bytes decide the format.
    auto* file = new Vantorium::MemoryFile(Vantorium::String("image"), static_cast<const uint8_t*>(data), size);
    if (!file) return 2;
    auto registry = loader->GetStateBag().GetState<Wqo::ImageFileHandlerRegistry>(Wqo::StateBag::State_ImageFileHandlerRegistry);
    Render::ImageFileReader* reader = nullptr;
    if (registry) registry->GetRegistry().DetectFormat(&reader, file, nullptr, 0);
    Render::ImageSource* source = reader ? reader->ReadSource(file, Render::ImageCreateArgs()) : nullptr;
    int result = source ? 0 : 1;
    Render::RawImage* image = nullptr;
    const Render::ImageSize dims = source ? source->GetDimensions() : Render::ImageSize{};
    const uint64_t bytes = uint64_t(dims.Width) * dims.Height * 4;
    if (result == 0 && (dims.Width == 0 || dims.Height == 0 || bytes > uint64_t(INT32_MAX))) result = 1;
    if (result == 0) {
        // Decoders convert into the format of the image they fill: 32-bit red, green, blue, alpha.
        image = Render::RawImage::Create(Render::Image_R8G8B8A8, source->GetLevelCount(), dims, 0);
        Render::ImageData target;
        if (!image) result = 2;
        else if (!image->GetImageData(target) || !source->DecodeInto(target, Render::CopyBytes, nullptr)) result = 1;
    }
    if (result == 0) {
        const Render::ImagePlane& plane = image->GetData().Planes[0];
        auto* record = static_cast<DecodedImage*>(QelMalloc(sizeof(DecodedImage)));
        auto* pixels = static_cast<uint8_t*>(QelMalloc(size_t(bytes)));
        if (!record || !pixels) {
            QelFree(record);
            QelFree(pixels);
            result = 2;
        } else {
            const size_t row = size_t(dims.Width) * 4;
            for (uint32_t y = 0; y < dims.Height; ++y) std::memcpy(pixels + y * row, plane.Data + y * plane.Pitch, row);
            record->pixels = pixels;
            record->byteSize = int32_t(bytes);
            record->width = int32_t(dims.Width);
            record->height = int32_t(dims.Height);
            record->bitsPerPixel = 32;
            *out = record;
        }
    }
    if (image) image->Release();
    if (source) source->Release();
    file->Release();
    return result;
}

} // namespace Tessarin
