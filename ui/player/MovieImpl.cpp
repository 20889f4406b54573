#include "ui/player/MovieImpl.h"

#include "ui/kernel/Log.h"
#include "ui/player/Button.h"
#include "ui/player/DisplayObjectPeer.h"
#include "ui/player/DrawingContext.h"
#include "ui/render/image/DrawableImageContext.h"
#include "ui/player/EditorKit.h"
#include "ui/player/FontManager.h"
#include "ui/player/FontManagerStates.h"
#include "ui/player/FontResource.h"
#include "ui/player/IntervalTimer.h"
#include "ui/player/LoadQueueEntryMTLoadMovie.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieLoadTask.h"
#include "ui/player/MultitouchInterface.h"
#include "ui/player/ScriptRootHooks.h"
#include "ui/player/Sprite.h"
#include "ui/player/TextField.h"
#include "ui/player/UserEventHandler.h"
#include "ui/render/core/ContextImpl.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/text/Allocator.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Vantorium::Wqo {

namespace {

bool SameText(const String& a, const String& b)
{
    return a.GetSize() == b.GetSize() && std::memcmp(a.ToCStr(), b.ToCStr(), a.GetSize()) == 0;
}

bool IsInside(const DisplayObjectBase* object, const DisplayObjectBase* gone)
{
    for (const DisplayObjectBase* p = object; p; p = p->GetParent())
        if (p == gone) return true;
    return false;
}

float WholePixels(float twips) { return std::floor(twips / 20.0f) * 20.0f; }

} // namespace

MovieImpl::MovieImpl(MovieDefImpl* def, MemoryHeap* heap) : pHeap(heap), pMainDef(def), States(def ? &def->GetStateBag() : nullptr), pContext(std::make_unique<Render::ContextImpl>(GlobalHeap))
{
    pRoot = Render::TreeRoot::Create(pContext.get());
    if (pHeap) pHeap->AddRef();
    if (pRoot) {
        pTopmostLayer = Render::TreeContainer::Create(pContext.get());
        if (pTopmostLayer) pRoot->Add(pTopmostLayer);
    }
    pFontStates = Ptr<FontManagerStates>::Adopt(new FontManagerStates(&States));
    UpdateFontStates();
    if (def) {
        FrameRect = def->GetDataDef()->GetHeader().FrameRect;
        VisibleRect = FrameRect;
    }
}

namespace {

TextField* AsTextField(DisplayObjectBase* object)
{
    return object && object->GetObjectType() == DisplayObjectBase::Type_TextField ? static_cast<TextField*>(object)
                                                                                   : nullptr;
}

} // namespace

bool MovieImpl::AddAdvancingField(TextField* field)
{
    for (size_t i = 0; i < AdvancingFields.GetSize(); ++i)
        if (AdvancingFields[i].Get() == field) return true;
    return AdvancingFields.PushBack(Ptr<TextField>(field));
}

void MovieImpl::RemoveAdvancingField(TextField* field)
{
    for (size_t i = AdvancingFields.GetSize(); i-- > 0;)
        if (AdvancingFields[i].Get() == field) AdvancingFields.RemoveAt(i);
}

void MovieImpl::AddTopLevelField(TextField* field)
{
    if (!field || field->GetParent() || IsTopLevelField(field)) return;
    WeakPtrProxy* proxy = field->CreateWeakProxy();
    if (!proxy) return;
    if (!TopLevelFields.PushBack({field, proxy})) proxy->Release();
}

bool MovieImpl::IsTopLevelField(const TextField* field) const
{
    for (size_t i = 0; i < TopLevelFields.GetSize(); ++i)
        if (TopLevelFields[i].pField == field && TopLevelFields[i].pProxy->GetObject()) return true;
    return false;
}

void MovieImpl::PruneTopLevelFields()
{
    for (size_t i = TopLevelFields.GetSize(); i-- > 0;) {
        const TopLevelField& e = TopLevelFields[i];
        if (e.pProxy->GetObject() && !e.pField->GetParent()) continue;
        e.pProxy->Release();
        TopLevelFields.RemoveAt(i);
    }
}

MovieImpl::~MovieImpl()
{
    if (pScriptRoot) {
        // The root may hold the last references to objects it reaches through the movie.
        Ptr<ScriptRootHooks> root = pScriptRoot;
        root->Shutdown(this);
        pScriptRoot = nullptr;
    }
    for (auto& f : Focus) f = nullptr;
    for (auto& clip : ModalClips) clip = nullptr;
    AdvancingFields.Clear();
    for (size_t i = 0; i < TopLevelFields.GetSize(); ++i) TopLevelFields[i].pProxy->Release();
    TopLevelFields.Clear();
    for (auto& m : Mice) {
        m.pTopMost = nullptr;
        m.pPressed = nullptr;
    }
    for (auto& d : Drags) d.pSprite = nullptr;
    for (size_t i = 0; i < Parentless.GetSize(); ++i) Parentless[i]->Release();
    Parentless.Clear();
    Drawings.Clear();
    while (Topmost.GetSize()) RemoveTopmostLevelCharacter(Topmost[Topmost.GetSize() - 1].Get());
    for (size_t i = Levels.GetSize(); i-- > 0;) ReleaseLevelMovie(Levels[i].Number);
    // Objects put back above may have queued their containers.
    StaleClipLayouts.Clear();
    for (size_t i = 0; i < Timers.GetSize(); ++i) Timers[i]->Clear();
    Timers.Clear();
    for (size_t i = 0; i < LoadQueue.GetSize(); ++i) delete LoadQueue[i].pEntry;
    LoadQueue.Clear();
    for (size_t i = 0; i < Tasks.GetSize(); ++i) delete Tasks[i].pTask;
    Tasks.Clear();
    // Objects that outlive the movie find themselves off its list and never reach it.
    while (pInteractiveHead) UnlinkInteractive(pInteractiveHead);
    if (pTopmostLayer) pTopmostLayer->Release();
    if (pDrawableContext) {
        // Runs what the images still have queued while the render context is there.
        pDrawableContext->OnShutdown(true);
        pDrawableContext->Release();
        pDrawableContext = nullptr;
    }
    if (pRoot) pRoot->Release();
    pContext.reset();
    pStringHolder.reset();
    pMainDef = nullptr;
    RegisteredFonts.Clear();
    Defs.Clear();
    pFontStates = nullptr;
    if (pTextAllocator) pTextAllocator->Release();
    pTextAllocator = nullptr;
    if (pHeap) pHeap->Release();
}

StringHolder* MovieImpl::GetStringHolder()
{
    // Its buffers come from the movie's heap.
    if (!pStringHolder) pStringHolder = std::make_unique<StringHolder>(GetHeap());
    return pStringHolder.get();
}

void MovieImpl::SetScriptRoot(ScriptRootHooks* root)
{
    pScriptRoot = root;
    if (MemoryHeap* heap = root ? root->GetMovieHeap() : nullptr) pBudgetHeap = heap;
}

void MovieImpl::ClearIntervalTimers()
{
    for (size_t i = 0; i < Timers.GetSize(); ++i) Timers[i]->Clear();
    Timers.Clear();
}

bool MovieImpl::ChargeObjectBudget()
{
    if (ObjectBudget == 0) return false;
    --ObjectBudget;
    return true;
}

bool MovieImpl::AdmitObject(DisplayObjectBase* object, uint64_t bytes)
{
    if (!object->ChargeNative(bytes + object->GetRenderNodeBytes())) return false;
    if (!pScriptRoot) return true;
    pScriptRoot->OnObjectCreated(object);
    return object->GetScriptPeer() != nullptr;
}

void MovieImpl::OnObjectRemoved(DisplayObjectBase* object)
{
    for (size_t i = Topmost.GetSize(); i-- > 0;)
        if (IsInside(Topmost[i].Get(), object)) RemoveTopmostLevelCharacter(Topmost[i].Get());
    for (unsigned i = 0; i < kMaxControllers; ++i) {
        if (!Focus[i] || !IsInside(Focus[i].Get(), object)) continue;
        Ptr<InteractiveObject> left = Focus[i];
        Focus[i] = nullptr;
        // A field taken away with the focus lets go of its caret and the host's input.
        if (TextField* field = AsTextField(left.Get())) field->OnFocus(false, i, TextField::FocusCause_Script);
    }
    for (auto& clip : ModalClips)
        if (clip && IsInside(clip.Get(), object)) clip = nullptr;
    for (auto& m : Mice) {
        if (m.pTopMost && IsInside(m.pTopMost.Get(), object)) m.pTopMost = nullptr;
        if (m.pPressed && IsInside(m.pPressed.Get(), object)) m.pPressed = nullptr;
    }
    for (unsigned i = 0; i < kMaxControllers; ++i)
        if (Drags[i].pSprite && IsInside(Drags[i].pSprite.Get(), object)) StopDrag(i);
}

// Levels ------------------------------------------------------------------------------------------

bool MovieImpl::SetLevelMovie(int level, Sprite* root)
{
    if (level < 0 || !root) return false;
    size_t at = 0;
    while (at < Levels.GetSize() && Levels[at].Number < level) ++at;
    if (at < Levels.GetSize() && Levels[at].Number == level) return false;
    if (!Levels.InsertAt(at, Level{level, Ptr<Sprite>(root)})) return false;
    root->SetDepth(level);
    if (pRoot)
        if (Render::TreeNode* node = root->GetRenderNode()) pRoot->Insert(at, node);
    if (level == 0) {
        MovieDefImpl* def = root->GetResourceMovieDef();
        if (def) {
            pMainDef = def;
            FrameRect = def->GetDataDef()->GetHeader().FrameRect;
            if (pRoot) pRoot->SetBackgroundColor(def->GetDataDef()->GetLoadData().BackgroundColor);
        }
        FrameRate = def ? def->GetFrameRate() : 0;
        // A rate the file leaves at 0 (or breaks) plays one frame a second.
        FrameTimeUs = (FrameRate > 0 && std::isfinite(FrameRate)) ? std::max<uint64_t>(1, uint64_t(std::llround(1e6 / FrameRate))) : 1000000;
        ViewportDirty = true;
        SetViewport(Viewport);
    }
    RegisterInteractive(root);
    root->OnPlaced();
    if (level == 0 && pScriptRoot) pScriptRoot->OnRootPlaced(this, root);
    return true;
}

Sprite* MovieImpl::GetLevelMovie(int level) const
{
    for (size_t i = 0; i < Levels.GetSize(); ++i)
        if (Levels[i].Number == level) return Levels[i].pRoot.Get();
    return nullptr;
}

bool MovieImpl::ReleaseLevelMovie(int level)
{
    for (size_t i = 0; i < Levels.GetSize(); ++i) {
        if (Levels[i].Number != level) continue;
        Ptr<Sprite> root = Levels[i].pRoot;
        if (pRoot && root->PeekRenderNode()) pRoot->Remove(i, 1);
        Levels.RemoveAt(i);
        OnObjectRemoved(root.Get());
        root->OnEventUnload();
        return true;
    }
    return false;
}

Sprite* MovieImpl::CreateLevelMovie(MovieDefImpl* def, int level)
{
    if (!def || !def->GetTimeline() || GetLevelMovie(level) || level < 0) return nullptr;
    if (!BindMovieDef(def)) return nullptr;
    Ptr<Sprite> root = Ptr<Sprite>::Adopt(new Sprite(this, def, nullptr, 0, def->GetTimeline()));
    if (!root) return nullptr;
    root->SetStateFlag(DOState_MovieClip | DOState_TimelinePlaced);
    root->SetInputFlag(IOFlag_RootTimeline);
    if (!AdmitObject(root.Get(), sizeof(Sprite)) || !SetLevelMovie(level, root.Get())) return nullptr;
    return root.Get();
}

// Frames ------------------------------------------------------------------------------------------

float MovieImpl::Advance(float seconds, unsigned catchUp, bool capture)
{
    if (!(seconds > 0)) seconds = 0;
    const double us = std::min(double(seconds) * 1e6, 1e15);
    const uint64_t elapsed = uint64_t(us);
    TimeUs += elapsed;

    // Timers first; the cleared ones leave now.
    uint64_t nextTimer = UINT64_MAX;
    // Only the timers listed now: one a callback adds (a timeout of 0 made again and again) waits
    // for the next advance. Each is held while it fires, as a callback may empty the list.
    const size_t listed = Timers.GetSize();
    for (size_t i = 0; i < listed && i < Timers.GetSize(); ++i) {
        const Ptr<IntervalTimer> timer = Timers[i];
        timer->Tick(TimeUs, FrameTimeUs);
    }
    for (size_t i = Timers.GetSize(); i-- > 0;) {
        if (!Timers[i]->IsActive()) Timers.RemoveAt(i);
        else nextTimer = std::min(nextTimer, Timers[i]->GetNextFireTime());
    }

    ProcessLoadQueue();
    ProcessTasks();
    // States the host set since the last advance reach the font managers, and the text laid out
    // with the old ones is laid out again.
    if (const uint8_t changed = UpdateFontStates()) {
        for (size_t i = 0; i < Levels.GetSize(); ++i) MarkTextFieldsChanged(Levels[i].pRoot.Get(), changed);
        PruneTopLevelFields();
        std::vector<Ptr<TextField>> loose;
        for (size_t i = 0; i < TopLevelFields.GetSize(); ++i) loose.emplace_back(TopLevelFields[i].pField);
        for (const Ptr<TextField>& field : loose) field->SetStateChangeFlags(changed);
    }

    bool ranFrame = false;
    if (FrameTimeUs && Levels.GetSize()) {
        AccumUs += elapsed;
        uint64_t frames = AccumUs / FrameTimeUs;
        AccumUs -= frames * FrameTimeUs;
        if (catchUp && frames > catchUp) frames = catchUp; // the time past the limit is dropped
        const Sprite* stage = GetStage();
        if ((ActionFlags & Action_NoInvisibleAdvance) && stage && !stage->GetVisible()) frames = 0;
        for (uint64_t f = 0; f < frames; ++f) AdvanceFrame();
        ranFrame = frames > 0;
    }
    if (AdvancingFields.GetSize()) {
        // A field may leave the list while it advances.
        std::vector<Ptr<TextField>> fields(AdvancingFields.GetData(), AdvancingFields.GetData() + AdvancingFields.GetSize());
        for (const Ptr<TextField>& field : fields) field->Advance(ranFrame);
    }
    MoveDragged();
    // Top-most objects draw without their parents' nodes: they follow them here.
    for (size_t i = 0; i < Topmost.GetSize(); ++i) Topmost[i]->UpdateNodeMatrix();
    LayOutStaleClipLayers();
    PlaceMaskNodes();
    for (auto& m : Mice) m.WheelDelta = 0;
    UpdateDrawingContexts();
    if (pScriptRoot) pScriptRoot->OnCollect(this);
    if (capture) Capture();

    uint64_t wait = FrameTimeUs > AccumUs ? FrameTimeUs - AccumUs : 0;
    if (nextTimer != UINT64_MAX) wait = std::min(wait, nextTimer > TimeUs ? nextTimer - TimeUs : 0);
    return float(double(wait) * 1e-6);
}

void MovieImpl::CollectAdvance(DisplayObjContainer* container)
{
    if (container->HasStateFlag(DOState_ScriptError)) return;
    if (container->IsSprite()) {
        auto* sprite = static_cast<Sprite*>(container);
        if (AdvanceCount < AdvanceList.GetSize()) AdvanceList[AdvanceCount] = sprite;
        else if (!AdvanceList.PushBack(sprite)) return;
        ++AdvanceCount;
        sprite->AddRef();
    }
    const DisplayList& list = container->GetDisplayList();
    for (size_t i = 0; i < list.GetCount(); ++i) {
        DisplayObject* child = list.GetAt(i);
        if (child->IsSprite()) CollectAdvance(static_cast<DisplayObjContainer*>(child));
        else if (child->GetObjectType() == DisplayObjectBase::Type_Button) {
            // The sprites of a button's drawn states play too.
            auto* button = static_cast<Button*>(child);
            for (unsigned s = 0; s < Button::State_HitTest; ++s)
                for (size_t k = 0; k < button->GetStateObjectCount(Button::StateIndex(s)); ++k) {
                    DisplayObject* o = button->GetStateObject(Button::StateIndex(s), k);
                    if (o->IsSprite()) CollectAdvance(static_cast<DisplayObjContainer*>(o));
                }
        }
    }
}

void MovieImpl::AdvanceFrame()
{
    ++FrameCounter;
    if (pScriptRoot) pScriptRoot->OnEnterFrame(this);
    // The list is taken before any timeline moves: objects a frame makes start moving next frame.
    AdvanceCount = 0;
    for (size_t i = 0; i < Levels.GetSize(); ++i) CollectAdvance(Levels[i].pRoot.Get());
    // The dead leave in one pass, the living keeping their order.
    size_t kept = 0;
    for (size_t i = 0; i < Parentless.GetSize(); ++i) {
        void* alive = Parentless[i]->GetObject();
        if (!alive) {
            Parentless[i]->Release();
            continue;
        }
        Parentless[kept++] = Parentless[i];
        auto* sprite = static_cast<Sprite*>(static_cast<DisplayObjectBase*>(static_cast<RefCountWeakSupportImpl*>(alive)));
        // Given a parent, it advances with it (or not at all, as the parent's place decides).
        if (!sprite->GetParent() && !sprite->IsUnloading()) CollectAdvance(sprite);
    }
    Parentless.Resize(kept);
    for (size_t i = 0; i < AdvanceCount; ++i) {
        Sprite* sprite = AdvanceList[i];
        if (!sprite->IsUnloading()) sprite->AdvanceFrame();
    }
    for (size_t i = 0; i < AdvanceCount; ++i) AdvanceList[i]->Release();
    AdvanceCount = 0;
    if (pScriptRoot) pScriptRoot->OnFrameConstructed(this);
}

bool MovieImpl::AddToAdvanceList(Sprite* sprite)
{
    if (!sprite || sprite->GetParent()) return false;
    if (sprite->IsOnParentlessList()) return true;
    WeakPtrProxy* proxy = sprite->CreateWeakProxy();
    if (!proxy) return false;
    if (Parentless.PushBack(proxy)) {
        sprite->SetOnParentlessList();
        return true;
    }
    proxy->Release();
    return false;
}

void MovieImpl::GotoFrame(uint32_t frame)
{
    if (Sprite* stage = GetStage()) stage->GotoFrame(frame);
}

void MovieImpl::SetVisible(bool visible)
{
    if (Sprite* stage = GetStage()) stage->SetVisible(visible);
}

bool MovieImpl::Capture()
{
    LayOutStaleClipLayers();
    return pContext && pContext->Capture();
}

void MovieImpl::SetBackgroundAlpha(float alpha)
{
    if (std::isnan(alpha)) return;
    BackgroundAlpha = std::clamp(alpha, 0.0f, 1.0f);
    if (!pRoot) return;
    const uint32_t color = pRoot->GetBackgroundColor();
    pRoot->SetBackgroundColor((color & 0x00FFFFFFu) | (uint32_t(BackgroundAlpha * 255.0f) << 24));
}

void MovieImpl::SetQuality(QualityType quality)
{
    if (quality > Quality_Best) return;
    Quality = quality;
    // The root's edge mode is what every node without a mode of its own inherits.
    if (pRoot) pRoot->SetEdgeMode(quality == Quality_Low ? uint16_t(Render::TreeNode::Flag_EdgeOff) : uint16_t(0));
}

// Viewport ----------------------------------------------------------------------------------------

void MovieImpl::SetViewport(const ViewportRecord& vp)
{
    if (vp == Viewport && !ViewportDirty) return;
    const ViewportRecord old = Viewport;
    const Render::RectF oldVisible = VisibleRect;
    Viewport = vp;
    ViewportDirty = false;
    UpdateVisibleRect();
    bool resize = !(VisibleRect == oldVisible);
    if (!resize) {
        if (ScaleMode == SM_NoScale)
            resize = vp.Left != old.Left || vp.Top != old.Top || vp.Width != old.Width || vp.Height != old.Height ||
                     vp.Scale != old.Scale || vp.AspectRatio != old.AspectRatio;
        else if (ScaleMode == SM_ShowAll || ScaleMode == SM_NoBorder)
            resize = vp.Width != old.Width || vp.Height != old.Height || vp.AspectRatio != old.AspectRatio;
    }
    if (resize) {
        ++ResizeCount;
        if (pScriptRoot) pScriptRoot->OnResize(this);
    }
}

void MovieImpl::SetScaleMode(ScaleModeType mode)
{
    if (mode > SM_NoBorder) return;
    if (Ptr<UserEventHandler> handler = States.GetState<UserEventHandler>(StateBag::State_UserEventHandler)) {
        UserEventHandler::Event e;
        e.Code = mode == SM_NoScale ? UserEventHandler::Event_ScaleModeNoScale : UserEventHandler::Event_ScaleModeScaled;
        handler->HandleEvent(this, e);
    }
    ScaleMode = mode;
    ViewportDirty = true;
    SetViewport(Viewport);
}

void MovieImpl::SetAlignment(AlignType align)
{
    if (align > Align_BottomRight) return;
    Alignment = align;
    ViewportDirty = true;
    SetViewport(Viewport);
}

void MovieImpl::UpdateVisibleRect()
{
    const float FW = FrameRect.x2 - FrameRect.x1, FH = FrameRect.y2 - FrameRect.y1;
    const float W = float(Viewport.Width) * 20.0f, H = float(Viewport.Height) * 20.0f;
    const float r = Viewport.AspectRatio, s = Viewport.Scale;
    Render::RectF v{0, 0, FW, FH};
    if (W > 0 && H > 0 && FW > 0 && FH > 0 && r > 0 && s > 0) {
        switch (ScaleMode) {
        case SM_NoScale: {
            const float w = W * r * s, h = H * s;
            float left = WholePixels((FW - w) / 2), top = WholePixels((FH - h) / 2);
            switch (Alignment) {
            case Align_Top: top = 0; break;
            case Align_Bottom: top = FH - h; break;
            case Align_Left: left = 0; break;
            case Align_Right: left = FW - w; break;
            case Align_TopLeft: left = top = 0; break;
            case Align_TopRight: left = FW - w, top = 0; break;
            case Align_BottomLeft: left = 0, top = FH - h; break;
            case Align_BottomRight: left = FW - w, top = FH - h; break;
            default: break;
            }
            v = {left, top, left + w, top + h};
            break;
        }
        case SM_ExactFit: break;
        case SM_ShowAll:
        case SM_NoBorder: {
            const bool taller = H / FH > W * r / FW;
            if (taller == (ScaleMode == SM_ShowAll)) {
                const float h = FW * H / (W * r);
                v = {0, (FH - h) / 2, FW, (FH - h) / 2 + h};
            } else {
                const float w = FH * W * r / H;
                v = {(FW - w) / 2, 0, (FW - w) / 2 + w, FH};
            }
            break;
        }
        }
    }
    VisibleRect = {v.x1 + FrameRect.x1, v.y1 + FrameRect.y1, v.x2 + FrameRect.x1, v.y2 + FrameRect.y1};
    if (!pRoot) return;
    Render::Viewport rv;
    rv.BufferWidth = Viewport.BufferWidth;
    rv.BufferHeight = Viewport.BufferHeight;
    rv.Left = Viewport.Left;
    rv.Top = Viewport.Top;
    rv.Width = Viewport.Width > 0 ? Viewport.Width : 1;
    rv.Height = Viewport.Height > 0 ? Viewport.Height : 1;
    rv.ScissorLeft = Viewport.ScissorLeft;
    rv.ScissorTop = Viewport.ScissorTop;
    rv.ScissorWidth = Viewport.ScissorWidth;
    rv.ScissorHeight = Viewport.ScissorHeight;
    rv.Flags = Viewport.Flags;
    pRoot->SetViewport(rv);
    // The root maps the visible rectangle onto the viewport, both in twips (the renderer takes
    // 20 twips to a pixel).
    const float vw = VisibleRect.x2 - VisibleRect.x1, vh = VisibleRect.y2 - VisibleRect.y1;
    if (vw > 0 && vh > 0) {
        const float sx = float(rv.Width) * 20.0f / vw, sy = float(rv.Height) * 20.0f / vh;
        pRoot->SetMatrix(Render::Matrix2x4{{{sx, 0, 0, -VisibleRect.x1 * sx}, {0, sy, 0, -VisibleRect.y1 * sy}}});
    }
    // 3D objects are projected into the viewport: their projections follow it.
    for (size_t i = 0; i < Levels.GetSize(); ++i)
        if (Levels[i].pRoot) Levels[i].pRoot->UpdateNodeProjections();
    for (size_t i = 0; i < Topmost.GetSize(); ++i) Topmost[i]->UpdateNodeProjections();
}

void MovieImpl::GetVisibleRect(Render::RectF* pixels) const
{
    *pixels = {VisibleRect.x1 * 0.05f, VisibleRect.y1 * 0.05f, VisibleRect.x2 * 0.05f, VisibleRect.y2 * 0.05f};
}

void MovieImpl::ViewportToStage(float px, float py, float* x, float* y) const
{
    const float w = Viewport.Width > 0 ? float(Viewport.Width) : 1.0f, h = Viewport.Height > 0 ? float(Viewport.Height) : 1.0f;
    *x = VisibleRect.x1 + (px - float(Viewport.Left)) * (VisibleRect.x2 - VisibleRect.x1) / w;
    *y = VisibleRect.y1 + (py - float(Viewport.Top)) * (VisibleRect.y2 - VisibleRect.y1) / h;
}

void MovieImpl::StageToNormalised(float x, float y, float* nx, float* ny) const
{
    const float vw = VisibleRect.x2 - VisibleRect.x1, vh = VisibleRect.y2 - VisibleRect.y1;
    *nx = (x - VisibleRect.x1) / vw * 2 - 1;
    *ny = -((y - VisibleRect.y1) / vh * 2 - 1);
}

bool MovieImpl::ComputePickPoint(float* x, float* y) const
{
    *x = *y = NAN;
    // m = projection x view x world, in double: a local point (u, v, 0) lands on the pick point
    // when its clip x and y equal the point's times its w, two equations linear in u and v.
    double vw[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!Pick.HasView) {
                vw[r][c] = Pick.World.M[r][c];
                continue;
            }
            double sum = c == 3 ? double(Pick.View.M[r][3]) : 0.0;
            for (int k = 0; k < 3; ++k) sum += double(Pick.View.M[r][k]) * Pick.World.M[k][c];
            vw[r][c] = sum;
        }
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!Pick.HasProjection) {
                m[r][c] = r < 3 ? vw[r][c] : (c == 3 ? 1.0 : 0.0);
                continue;
            }
            double sum = c == 3 ? double(Pick.Projection.M[r][3]) : 0.0;
            for (int k = 0; k < 3; ++k) sum += double(Pick.Projection.M[r][k]) * vw[k][c];
            m[r][c] = sum;
        }
    const double nx = Pick.X, ny = Pick.Y;
    const double a0 = m[0][0] - nx * m[3][0], b0 = m[0][1] - nx * m[3][1], r0 = nx * m[3][3] - m[0][3];
    const double a1 = m[1][0] - ny * m[3][0], b1 = m[1][1] - ny * m[3][1], r1 = ny * m[3][3] - m[1][3];
    const double det = a0 * b1 - a1 * b0;
    // The matrices come in single precision: a plane within rounding of edge-on shows no point.
    const double scale = std::max({std::fabs(a0 * b1), std::fabs(a1 * b0), 1e-300});
    if (!(std::fabs(det) > scale * 1e-6)) return false;
    const double u = (r0 * b1 - r1 * b0) / det, v = (a0 * r1 - a1 * r0) / det;
    // In front of the eye the clip w is positive.
    const double w = m[3][0] * u + m[3][1] * v + m[3][3];
    if (!(w > 1e-6) || !std::isfinite(u) || !std::isfinite(v)) return false;
    *x = float(u);
    *y = float(v);
    return true;
}

// Timers, loads, sticky variables -----------------------------------------------------------------

int32_t MovieImpl::AddIntervalTimer(IntervalTimer* timer)
{
    if (!timer || !Timers.PushBack(Ptr<IntervalTimer>(timer))) return 0;
    timer->SetId(NextTimerId++);
    timer->Start(TimeUs);
    return timer->GetId();
}

size_t MovieImpl::ClearIntervalTimersOwnedBy(const MovieDefImpl* def)
{
    size_t n = 0;
    for (size_t i = 0; i < Timers.GetSize(); ++i) n += Timers[i]->IsActive() && Timers[i]->ClearIfOwnedBy(def);
    return n;
}

void MovieImpl::ClearIntervalTimer(int32_t id)
{
    for (size_t i = 0; i < Timers.GetSize(); ++i)
        if (Timers[i]->GetId() == id) {
            Timers[i]->Clear();
            return;
        }
}

uint32_t MovieImpl::AppendLoadQueueEntry(LoadQueueEntryMT* entry)
{
    if (!entry) return 0;
    const uint32_t id = NextQueueId++;
    if (!LoadQueue.PushBack(QueueEntry{id, entry})) {
        delete entry;
        return 0;
    }
    return id;
}

void MovieImpl::ProcessLoadQueue()
{
    // Entries appended while the queue runs wait for the next advance.
    const size_t count = LoadQueue.GetSize();
    size_t i = 0;
    for (size_t n = 0; n < count && i < LoadQueue.GetSize(); ++n) {
        LoadQueueEntryMT* entry = LoadQueue[i].pEntry;
        if (!entry->LoadFinished()) {
            ++i;
            continue;
        }
        if (auto* movieLoad = dynamic_cast<LoadQueueEntryMTLoadMovie*>(entry)) {
            if (MovieDefImpl* def = movieLoad->GetMovieDef()) {
                ReleaseLevelMovie(entry->GetLevel());
                CreateLevelMovie(def, entry->GetLevel());
            } else if (!entry->IsQuiet()) {
                LogMessage("Error loading URL %s", entry->GetUrl().ToCStr());
            }
        }
        LoadQueue.RemoveAt(i);
        delete entry;
    }
}

uint32_t MovieImpl::AppendTask(MovieLoadTask* task)
{
    if (!task) return 0;
    const uint32_t id = NextTaskId++;
    if (!Tasks.PushBack(TaskEntry{id, task})) {
        delete task;
        return 0;
    }
    return id;
}

void MovieImpl::ProcessTasks()
{
    for (size_t i = 0; i < Tasks.GetSize(); ++i)
        if (!Tasks[i].pTask->IsTaskDone()) return;
    for (size_t i = 0; i < Tasks.GetSize();) {
        if (Tasks[i].pTask->Process()) {
            delete Tasks[i].pTask;
            Tasks.RemoveAt(i);
        } else {
            ++i;
        }
    }
}

void MovieImpl::AddStickyVariable(const String& path, const String& name, const String& value, bool permanent)
{
    for (size_t i = 0; i < Sticky.GetSize(); ++i)
        if (SameText(Sticky[i].Path, path) && SameText(Sticky[i].Name, name)) {
            Sticky[i].Value = value;
            Sticky[i].Permanent = permanent;
            return;
        }
    Sticky.PushBack(StickyVar{path, name, value, permanent});
}

const MovieImpl::StickyVar* MovieImpl::FindStickyVariable(const String& path, const String& name) const
{
    for (size_t i = 0; i < Sticky.GetSize(); ++i)
        if (SameText(Sticky[i].Path, path) && SameText(Sticky[i].Name, name)) return &Sticky[i];
    return nullptr;
}

void MovieImpl::RemoveStickyList(const String& path)
{
    for (size_t i = Sticky.GetSize(); i-- > 0;)
        if (SameText(Sticky[i].Path, path)) Sticky.RemoveAt(i);
}

// Focus -------------------------------------------------------------------------------------------

bool MovieImpl::SetFocus(InteractiveObject* object, unsigned controller, FocusMove how)
{
    return ChangeFocus(object, controller, how, 0, false);
}

bool MovieImpl::ChangeFocus(InteractiveObject* object, unsigned controller, FocusMove how, uint32_t keyCode, bool shift)
{
    if (controller >= kMaxControllers || Focus[controller].Get() == object) return false;
    if (object && !object->IsFocusEnabled(controller)) return false;
    Ptr<InteractiveObject> from(Focus[controller].Get());
    Ptr<InteractiveObject> to(object);
    // A script may keep the focus where it is when the user moves it; a script's own move is not asked.
    if (how != Focus_ByScript && pScriptRoot &&
        !pScriptRoot->OnFocusChanging(this, controller, from.Get(), object, how == Focus_ByKey, keyCode, shift))
        return false;
    Focus[controller] = object;
    FocusRectShown[controller] = object && how == Focus_ByKey && object->IsFocusRectEnabled(GetStage());
    const uint32_t cause = how == Focus_ByKey     ? TextField::FocusCause_Keyboard
                           : how == Focus_ByMouse ? TextField::FocusCause_Mouse
                                                  : TextField::FocusCause_Script;
    if (TextField* field = AsTextField(from.Get())) field->OnFocus(false, controller, cause);
    if (TextField* field = AsTextField(object)) field->OnFocus(true, controller, cause);
    if (pScriptRoot) pScriptRoot->OnFocusChanged(this, controller, from.Get(), object);
    return true;
}

InteractiveObject* MovieImpl::GetFocusedObject(unsigned controller) const
{
    return controller < kMaxControllers ? Focus[controller].Get() : nullptr;
}

void MovieImpl::CollectTabable(DisplayObjContainer* container, ArrayData<InteractiveObject*>* out,
                               bool includeFocusEnabled) const
{
    const DisplayList& list = container->GetDisplayList();
    for (size_t i = 0; i < list.GetCount(); ++i) {
        DisplayObject* child = list.GetAt(i);
        if (!child->GetVisible() || !child->IsInteractive()) continue;
        auto* io = static_cast<InteractiveObject*>(child);
        // With the include flag, any object that was not explicitly kept out of tabbing counts.
        const bool focusEnabled = includeFocusEnabled && !io->HasInputFlag(IOFlag_RemovalMask) &&
                                  !(io->HasInputFlag(IOFlag_TabEnabledSet) && !io->HasInputFlag(IOFlag_TabEnabled));
        if (io->IsTabable() || focusEnabled) out->PushBack(io);
        if (child->IsSprite() && !io->HasInputFlag(IOFlag_TabChildrenDisabled))
            CollectTabable(static_cast<DisplayObjContainer*>(child), out, includeFocusEnabled);
    }
}

namespace {

void CentreOf(InteractiveObject* o, float* x, float* y)
{
    // Where it shows: objects in 3D by their projected bounds.
    const Render::RectF b = o->GetStageBounds();
    *x = (b.x1 + b.x2) / 2;
    *y = (b.y1 + b.y2) / 2;
}

} // namespace

InteractiveObject* MovieImpl::FindFocusTarget(const FocusQuery& q, std::vector<InteractiveObject*>* tabList) const
{
    if (tabList) tabList->clear();
    const bool arrow = q.KeyCode >= 37 && q.KeyCode <= 40;
    if (q.KeyCode != 9 && !arrow) return nullptr;
    const unsigned group = GetControllerFocusGroup(q.Controller);
    ArrayData<InteractiveObject*> all;
    if (q.Scope) CollectTabable(q.Scope, &all, q.IncludeFocusEnabled);
    else
        for (size_t i = 0; i < Levels.GetSize(); ++i) CollectTabable(Levels[i].pRoot.Get(), &all, q.IncludeFocusEnabled);
    std::vector<InteractiveObject*> order;
    for (size_t i = 0; i < all.GetSize(); ++i)
        if (all[i]->MayTakeFocusInGroup(group)) order.push_back(all[i]);
    const bool indexed = std::any_of(order.begin(), order.end(), [](InteractiveObject* o) { return o->GetTabIndex() > 0; });
    if (indexed) {
        std::erase_if(order, [](InteractiveObject* o) { return o->GetTabIndex() <= 0; });
        std::stable_sort(order.begin(), order.end(), [](InteractiveObject* a, InteractiveObject* b) { return a->GetTabIndex() < b->GetTabIndex(); });
    } else {
        auto topLeft = [](InteractiveObject* o) {
            const Render::RectF b = o->GetStageBounds();
            return std::pair<float, float>(b.y1, b.x1);
        };
        std::stable_sort(order.begin(), order.end(), [&](InteractiveObject* a, InteractiveObject* b) { return topLeft(a) < topLeft(b); });
    }
    if (tabList) *tabList = order;
    if (order.empty()) return nullptr;
    const auto it = std::find(order.begin(), order.end(), q.Start);
    if (!arrow || !q.Start) {
        const bool backward = !arrow && q.Shift;
        if (it == order.end()) return backward ? order.back() : order.front();
        const size_t at = size_t(it - order.begin());
        return order[backward ? (at + order.size() - 1) % order.size() : (at + 1) % order.size()];
    }
    float cx, cy;
    CentreOf(q.Start, &cx, &cy);
    const float dx = q.KeyCode == 37 ? -1.0f : q.KeyCode == 39 ? 1.0f : 0.0f;
    const float dy = q.KeyCode == 38 ? -1.0f : q.KeyCode == 40 ? 1.0f : 0.0f;
    InteractiveObject* best = nullptr;
    float bestScore = 0;
    for (InteractiveObject* o : order) {
        if (o == q.Start) continue;
        float x, y;
        CentreOf(o, &x, &y);
        const float along = (x - cx) * dx + (y - cy) * dy;
        if (along <= 0) continue;
        const float across = std::fabs((x - cx) * dy) + std::fabs((y - cy) * dx);
        const float score = along + 2 * across; // straight ahead wins over nearer but aside
        if (!best || score < bestScore) best = o, bestScore = score;
    }
    return best;
}

bool MovieImpl::MoveFocusByTab(unsigned controller, bool backward)
{
    if (controller >= kMaxControllers) return false;
    FocusQuery q;
    q.Controller = controller;
    q.Shift = backward;
    q.Start = Focus[controller].Get();
    q.Scope = GetModalClip(controller);
    InteractiveObject* next = FindFocusTarget(q);
    return next && ChangeFocus(next, controller, Focus_ByKey, 9, backward);
}

bool MovieImpl::ArrowsMoveFocus(unsigned controller, bool takenByField) const
{
    const InteractiveObject* focused = Focus[controller].Get();
    if (!focused || !FocusRectShown[controller]) return false;
    // Text fields keep their arrows for the cursor; other objects follow their focus rectangle.
    const bool accepts = !takenByField && focused->GetObjectType() != DisplayObjectBase::Type_TextField &&
                         focused->IsFocusRectEnabled(GetStage());
    return accepts || AlwaysEnableArrowKeys;
}

bool MovieImpl::MoveFocusByArrow(unsigned controller, uint32_t keyCode)
{
    if (controller >= kMaxControllers || keyCode < 37 || keyCode > 40) return false;
    if (!Focus[controller]) return MoveFocusByTab(controller, false);
    FocusQuery q;
    q.Controller = controller;
    q.KeyCode = keyCode;
    q.Start = Focus[controller].Get();
    q.Scope = GetModalClip(controller);
    InteractiveObject* next = FindFocusTarget(q);
    return next && ChangeFocus(next, controller, Focus_ByKey, keyCode, false);
}

bool MovieImpl::SetControllerFocusGroup(unsigned controller, unsigned group)
{
    if (controller >= kMaxFocusGroups || group >= kMaxFocusGroups) return false;
    ControllerGroups[controller] = uint8_t(group);
    FocusGroupCount = std::max(FocusGroupCount, uint32_t(group + 1));
    return true;
}

uint32_t MovieImpl::GetControllerMaskByFocusGroup(unsigned group) const
{
    uint32_t mask = 0;
    for (unsigned c = 0; c < kMaxFocusGroups; ++c)
        if (ControllerGroups[c] == group) mask |= 1u << c;
    return mask;
}

DisplayObjContainer* MovieImpl::GetModalClip(unsigned controller) const
{
    return ModalClips[GetControllerFocusGroup(controller)].Get();
}

void MovieImpl::SetModalClip(DisplayObjContainer* clip, unsigned controller)
{
    ModalClips[GetControllerFocusGroup(controller)] = clip;
}

// Input -------------------------------------------------------------------------------------------

namespace {

InteractiveObject* TopMostIn(DisplayObjContainer* container, float x, float y, const DisplayObjectBase* exclude)
{
    const DisplayList& list = container->GetDisplayList();
    for (size_t i = list.GetCount(); i-- > 0;) {
        DisplayObject* child = list.GetAt(i);
        float lx, ly;
        if (child == exclude || !container->MapToChild(i, x, y, &lx, &ly)) continue;
        // Shapes and static text are hit as part of their container.
        if (!child->IsInteractive()) {
            if (child->PointTestLocal(lx, ly, true)) return container;
            continue;
        }
        auto* io = static_cast<InteractiveObject*>(child);
        if (io->IsMouseDisabled() || io->HasInputFlag(IOFlag_HitTestDisabled)) continue;
        if (child->GetObjectType() == DisplayObjectBase::Type_TextField) {
            // A label leaves the mouse to what holds it, as shapes do.
            TextField::MouseQuery query;
            query.pExclude = exclude;
            const int hit = static_cast<TextField*>(child)->GetTopMostMouseEntity(lx, ly, &query);
            if (hit == TextField::Mouse_Hit) return query.pResult;
            if (hit == TextField::Mouse_Passive) return container;
            continue;
        }
        if (!child->IsSprite()) {
            if (child->PointTestLocal(lx, ly, true)) return io;
            continue;
        }
        auto* inner = static_cast<DisplayObjContainer*>(child);
        // A sprite with a hit area is hit, as a whole, where the area's content lies.
        if (static_cast<Sprite*>(inner)->GetHitArea()) {
            if (inner->PointTestLocal(lx, ly, true)) return inner;
            continue;
        }
        if (inner->HasInputFlag(IOFlag_MouseChildrenDisabled)) {
            if (inner->PointTestLocal(lx, ly, true)) return inner;
            continue;
        }
        if (InteractiveObject* hit = TopMostIn(inner, lx, ly, exclude)) return hit;
    }
    // The container's own drawing lies under its children: a point on it hits the container.
    const DrawingContext* drawing = container->PeekDrawingContext();
    return drawing && drawing->HitTest(x, y, container->GetMovieImpl()->GetScriptRoot()) ? container : nullptr;
}

} // namespace

InteractiveObject* MovieImpl::GetTopMostEntity(float x, float y, const DisplayObjectBase* exclude) const
{
    for (size_t i = Topmost.GetSize(); i-- > 0;) {
        DisplayObject* object = Topmost[i].Get();
        if (object == exclude || !object->GetVisible() || !object->IsInteractive()) continue;
        float lx, ly;
        object->GlobalToLocal(x, y, &lx, &ly);
        if (!object->ScrollRectContains(lx, ly)) continue;
        auto* io = static_cast<InteractiveObject*>(object);
        if (io->IsMouseDisabled() || io->HasInputFlag(IOFlag_HitTestDisabled)) continue;
        if (!object->IsSprite()) {
            if (object->PointTestLocal(lx, ly, true)) return io;
        } else if (InteractiveObject* hit = TopMostIn(static_cast<DisplayObjContainer*>(object), lx, ly, exclude)) {
            return hit;
        }
    }
    for (size_t i = Levels.GetSize(); i-- > 0;) {
        Sprite* root = Levels[i].pRoot.Get();
        if (!root->GetVisible() || root == exclude) continue;
        float lx, ly;
        root->GlobalToLocal(x, y, &lx, &ly);
        if (!root->ScrollRectContains(lx, ly)) continue;
        if (InteractiveObject* hit = TopMostIn(root, lx, ly, exclude)) return hit;
    }
    return nullptr;
}

// Multitouch: the host's interface is looked up at each call, so it may come and go.
bool MovieImpl::SetMultitouchInputMode(uint32_t mode)
{
    Ptr<MultitouchInterface> touch = States.GetState<MultitouchInterface>(StateBag::State_MultitouchInterface);
    if (!touch || !touch->SetInputMode(mode)) return false;
    MultitouchMode = mode;
    return true;
}

uint32_t MovieImpl::GetMaxTouchPoints()
{
    Ptr<MultitouchInterface> touch = States.GetState<MultitouchInterface>(StateBag::State_MultitouchInterface);
    return touch ? touch->GetMaxTouchPoints() : 0;
}

uint32_t MovieImpl::GetSupportedGestures()
{
    Ptr<MultitouchInterface> touch = States.GetState<MultitouchInterface>(StateBag::State_MultitouchInterface);
    return touch ? touch->GetSupportedGestures() : 0;
}

bool MovieImpl::HitTest(float px, float py, int condition, unsigned) const
{
    float x, y;
    ViewportToStage(px, py, &x, &y);
    for (size_t i = 0; i < Levels.GetSize(); ++i)
        if (Levels[i].pRoot->HitTest(x, y, condition == 3)) return true;
    return false;
}

void MovieImpl::UpdateMouse(unsigned index)
{
    MouseState& m = Mice[index];
    Ptr<InteractiveObject> top = GetTopMostEntity(m.X, m.Y);
    const bool down = (m.Buttons & 1) != 0;
    if (m.pPressed) {
        // While pressed, only the pressed object follows the pointer.
        const bool under = top.Get() == m.pPressed.Get();
        m.Flags = uint8_t(under ? (m.Flags | Mouse_PressedIsUnder) : (m.Flags & ~Mouse_PressedIsUnder));
        m.pPressed->OnMouseState(under, down);
    } else if (top.Get() != m.pTopMost.Get()) {
        if (m.pTopMost) m.pTopMost->OnMouseState(false, false);
        if (top) top->OnMouseState(true, down);
    }
    // A field the pointer left no longer shows a link under it; the one under it follows the
    // pointer over its links (before the cursor is chosen from them).
    if (top.Get() != m.pTopMost.Get())
        if (Ptr<TextField> left(AsTextField(m.pTopMost.Get())); left) left->TrackLinkHover(false, 0, 0, index);
    if (Ptr<TextField> field(AsTextField(top.Get())); field) {
        float lx, ly;
        field->GlobalToLocal(m.X, m.Y, &lx, &ly);
        field->TrackLinkHover(true, lx, ly, index);
    }
    m.pTopMost = top;
    // Buttons show the hand unless they turned it off; other objects only when they asked.
    InteractiveObject* over = m.pPressed ? m.pPressed.Get() : top.Get();
    bool hand = false;
    if (over) {
        const DisplayObjectPeer* peer = over->GetScriptPeer();
        if (peer && over->GetObjectType() == DisplayObjectBase::Type_Sprite) {
            // A script sprite's useHandCursor only counts in button mode.
            hand = peer->IsButtonMode() && (!over->HasInputFlag(IOFlag_HandCursorSet) || over->HasInputFlag(IOFlag_HandCursor));
        } else if (over->HasInputFlag(IOFlag_HandCursorSet)) {
            hand = over->HasInputFlag(IOFlag_HandCursor);
        } else {
            hand = over->GetObjectType() == DisplayObjectBase::Type_Button;
        }
    }
    uint32_t cursor = hand ? Cursor_Hand : Cursor_Arrow;
    // Fields show the hand over a link and the text cursor where text can be selected.
    if (const TextField* field = AsTextField(over)) {
        const int type = field->GetCursorType();
        cursor = type == 1 ? Cursor_Hand : type == 2 ? Cursor_IBeam : cursor;
    }
    // A cursor a script asked for holds wherever the pointer goes.
    if (m.RequestedCursorType != Cursor_Auto) cursor = m.RequestedCursorType;
    if (cursor != m.CursorType) {
        m.CursorType = cursor;
        if (Ptr<UserEventHandler> handler = States.GetState<UserEventHandler>(StateBag::State_UserEventHandler)) {
            UserEventHandler::Event e;
            e.Code = UserEventHandler::Event_MouseCursorChange;
            e.MouseIndex = index;
            e.CursorType = cursor;
            handler->HandleEvent(this, e);
        }
    }
}

void MovieImpl::SetMouseCursorType(unsigned index, uint32_t type)
{
    if (index >= kMaxControllers) return;
    Mice[index].CursorType = type;
    Mice[index].RequestedCursorType = type;
}

void MovieImpl::RouteMouseToField(unsigned index, int32_t type)
{
    MouseState& m = Mice[index];
    TextField* field = AsTextField(m.pPressed.Get());
    // A drag that left the pressed object still scrolls the field whose kit holds the mouse.
    if (!field && type == Event_MouseMove)
        if (TextField* focused = AsTextField(Focus[index].Get()))
            if (Text::EditorKit* kit = focused->GetEditorKit(); kit && kit->IsFlag(Text::EditorKit::MouseCaptured))
                field = focused;
    if (!field || !field->GetVisible()) return;
    uint32_t event = TextField::Mouse_Move, buttons = m.Buttons;
    if (type == Event_MouseDown) event = TextField::Mouse_Down, buttons = 1;
    if (type == Event_MouseUp) {
        event = (m.Flags & Mouse_PressedIsUnder) ? TextField::Mouse_Up : TextField::Mouse_UpOutside;
        buttons = 1;
    }
    float lx, ly;
    field->GlobalToLocal(m.X, m.Y, &lx, &ly);
    Ptr<TextField> hold(field);
    field->OnScriptMouseEvent(event, lx, ly, buttons, index);
}

bool MovieImpl::HandleEvent(const Event& e)
{
    const unsigned index = e.MouseIndex < kMaxControllers ? e.MouseIndex : 0;
    MouseState& m = Mice[index];
    switch (e.Type) {
    case Event_MouseMove:
    case Event_MouseDown:
    case Event_MouseUp: {
        if (index >= MouseCount || !std::isfinite(e.X) || !std::isfinite(e.Y)) return false;
        float x, y;
        ViewportToStage(e.X, e.Y, &x, &y);
        if (x != m.X || y != m.Y) m.Flags |= Mouse_Moved;
        m.X = x;
        m.Y = y;
        m.PrevButtons = m.Buttons;
        if (e.Type == Event_MouseDown) m.Buttons |= 1;
        if (e.Type == Event_MouseUp) m.Buttons &= ~1u;
        if (e.Type == Event_MouseDown) {
            m.pPressed = GetTopMostEntity(x, y);
            InteractiveObject* pressed = m.pPressed.Get();
            // A click puts the focus in a field that can edit or select; elsewhere it leaves a field.
            const TextField* clicked = AsTextField(pressed);
            const bool focusable =
                pressed && (clicked ? clicked->IsFocusEnabled(index) && (clicked->IsSelectable() || !clicked->IsReadOnly())
                                    : pressed->IsTabable());
            if (focusable) SetFocus(pressed, index, Focus_ByMouse);
            else if (AsTextField(Focus[index].Get())) SetFocus(nullptr, index, Focus_ByMouse);
        }
        UpdateMouse(index);
        RouteMouseToField(index, e.Type);
        if (e.Type == Event_MouseUp && m.pPressed) {
            m.pPressed = nullptr;
            m.Flags &= uint8_t(~Mouse_PressedIsUnder);
            m.pTopMost = nullptr; // shows the state under the pointer afresh
            UpdateMouse(index);
        }
        if (pScriptRoot) pScriptRoot->OnMouseInput(this, index, m.Buttons, 0);
        return true;
    }
    case Event_MouseWheel: {
        if (index >= MouseCount || !std::isfinite(e.WheelDelta)) return false;
        // Turns between two advances add up.
        m.WheelDelta += e.WheelDelta;
        InteractiveObject* target = GetTopMostEntity(m.X, m.Y);
        if (TextField* field = AsTextField(target)) field->OnMouseWheel(int(e.WheelDelta));
        if (pScriptRoot) {
            if (target) pScriptRoot->OnMouseWheel(this, index, target, e.WheelDelta);
            pScriptRoot->OnMouseInput(this, index, m.Buttons, int8_t(std::clamp(e.WheelDelta, -127.0f, 127.0f)));
        }
        return target != nullptr;
    }
    case Event_KeyDown: {
        KeyboardState& k = Keyboards[index];
        k.OnKeyDown(e.KeyCode);
        if (pScriptRoot) pScriptRoot->OnKeyInput(this, index, true, e.KeyCode, uint8_t(e.Modifiers | k.GetModifiers()));
        const uint8_t mods = uint8_t(e.Modifiers | k.GetModifiers());
        const bool shift = (mods & KeyboardState::Mod_Shift) != 0;
        // The focused field edits with the key; arrows then move its cursor, not the focus.
        TextField* field = AsTextField(Focus[index].Get());
        const bool taken = field && field->OnKeyEvent(true, int32_t(e.KeyCode), mods);
        if (DisableFocusKeys) return taken;
        if (e.KeyCode == 9) return MoveFocusByTab(index, shift);
        if (e.KeyCode >= 37 && e.KeyCode <= 40 && Focus[index] && ArrowsMoveFocus(index, taken))
            return MoveFocusByArrow(index, e.KeyCode);
        return taken;
    }
    case Event_KeyUp: {
        Keyboards[index].OnKeyUp(e.KeyCode);
        const uint8_t mods = uint8_t(e.Modifiers | Keyboards[index].GetModifiers());
        if (pScriptRoot) pScriptRoot->OnKeyInput(this, index, false, e.KeyCode, mods);
        TextField* field = AsTextField(Focus[index].Get());
        return field && field->OnKeyEvent(false, int32_t(e.KeyCode), mods);
    }
    case Event_Char: {
        TextField* field = AsTextField(Focus[index].Get());
        return field && e.WideChar != 0 && field->OnCharEvent(e.WideChar, index);
    }
    default:
        return false;
    }
}

// Drag --------------------------------------------------------------------------------------------

void MovieImpl::SetDragState(const DragState& state)
{
    if (state.MouseIndex < 0 || state.MouseIndex >= int32_t(kMaxControllers)) return;
    Drags[state.MouseIndex] = state;
}

void MovieImpl::StopDrag(unsigned mouse)
{
    if (mouse >= kMaxControllers) return;
    Drags[mouse].pSprite = nullptr;
    Drags[mouse].Word = 0;
    Drags[mouse].MouseIndex = -1;
}

void MovieImpl::MoveDragged()
{
    for (unsigned i = 0; i < kMaxControllers; ++i) {
        DragState& d = Drags[i];
        if (!d.pSprite) continue;
        // The pointer in the dragged sprite's parent space.
        float x = Mice[i].X, y = Mice[i].Y;
        if (DisplayObjContainer* parent = d.pSprite->GetParent()) parent->GlobalToLocal(Mice[i].X, Mice[i].Y, &x, &y);
        if (!d.LockCenter) {
            x -= d.OffsetX;
            y -= d.OffsetY;
        }
        if (d.Bounded) {
            x = std::clamp(x, std::min(d.Left, d.Right), std::max(d.Left, d.Right));
            y = std::clamp(y, std::min(d.Top, d.Bottom), std::max(d.Top, d.Bottom));
        }
        d.pSprite->SetX(double(x) * 0.05);
        d.pSprite->SetY(double(y) * 0.05);
    }
}

// Top-most objects, exports, images -----------------------------------------------------------------

bool MovieImpl::AddTopmostLevelCharacter(DisplayObject* object)
{
    // A mask draws under the node it masks only.
    if (!object || object->GetMaskOwner()) return false;
    for (size_t i = 0; i < Topmost.GetSize(); ++i)
        if (Topmost[i].Get() == object) return false;
    if (!Topmost.PushBack(Ptr<DisplayObject>(object))) return false;
    // Its node leaves its parent's container for the top-most layer.
    Render::TreeNode* node = object->GetRenderNode();
    if (node) {
        if (DisplayObjContainer* parent = object->GetParent()) parent->TakeChildNode(object);
        if (pTopmostLayer) pTopmostLayer->Add(node);
    }
    object->SetStateFlag(DOState_TopmostLevel);
    object->UpdateNodeMatrix();
    return true;
}

bool MovieImpl::RemoveTopmostLevelCharacter(DisplayObject* object)
{
    for (size_t i = 0; i < Topmost.GetSize(); ++i) {
        if (Topmost[i].Get() != object) continue;
        Ptr<DisplayObject> keep = object;
        Topmost.RemoveAt(i);
        object->SetStateFlag(DOState_TopmostLevel, false);
        object->UpdateNodeMatrix();
        Render::TreeNode* node = object->PeekRenderNode();
        if (node && pTopmostLayer)
            for (size_t k = 0; k < pTopmostLayer->GetChildCount(); ++k)
                if (pTopmostLayer->GetChild(k) == node) {
                    pTopmostLayer->Remove(k, 1);
                    break;
                }
        if (DisplayObjContainer* parent = object->GetParent()) parent->ReturnChildNode(object);
        return true;
    }
    return false;
}

MemoryHeap* MovieImpl::GetBudgetHeap() const
{
    return pBudgetHeap ? pBudgetHeap.Get() : GetHeap();
}

Render::Text::Allocator* MovieImpl::GetTextAllocator()
{
    if (pTextAllocator) return pTextAllocator;
    Render::Text::Allocator* shared = pScriptRoot ? pScriptRoot->GetTextAllocator() : nullptr;
    if (shared) shared->AddRef();
    pTextAllocator = shared ? shared : new Render::Text::Allocator(nullptr, 0);
    return pTextAllocator;
}

Resource* MovieImpl::FindExportedResource(MovieDefImpl* def, const String& name) const
{
    if (!def) return nullptr;
    if (Resource* r = def->GetExportedResource(name)) return r;
    for (size_t i = 0; i < Defs.GetSize(); ++i) {
        MovieDefImpl* other = Defs[i].pDef.Get();
        if (other == def) continue;
        for (size_t k = 0; k < other->GetBindCount(); ++k) {
            MovieDef* binding = nullptr;
            Ptr<Resource> bound = Ptr<Resource>::Adopt(other->GetResourceAtBindIndex(uint32_t(k), &binding));
            if (bound && binding == def)
                if (Resource* r = other->GetExportedResource(name)) return r;
        }
    }
    return nullptr;
}

void MovieImpl::ForceUpdateImages()
{
    if (pContext) pContext->ForceUpdateImages();
}

// Drawings ----------------------------------------------------------------------------------------

Render::DrawableImageContext* MovieImpl::GetDrawableImageContext()
{
    if (!pDrawableContext && pRenderQueue) pDrawableContext = new Render::DrawableImageContext(pContext.get(), pRenderQueue);
    return pDrawableContext;
}

void MovieImpl::AddDrawingContext(DrawingContext* drawing)
{
    if (drawing) Drawings.PushBack(Ptr<DrawingContext>(drawing));
}

void MovieImpl::UpdateDrawingContexts()
{
    // Once the budget turns a drawing's shape down the other changed drawings wait for a later
    // frame: every refusal costs a collection.
    ScriptRootHooks* budget = pScriptRoot.Get();
    bool room = true;
    for (size_t i = Drawings.GetSize(); i-- > 0;) {
        if (Drawings[i]->GetRefCount() == 1) Drawings.RemoveAt(i); // its object is gone
        else if (room) room = Drawings[i]->UpdateRenderNode(budget);
    }
}

bool MovieImpl::QueueClipLayout(DisplayObjContainer* container)
{
    return container && StaleClipLayouts.PushBack(Ptr<DisplayObjContainer>(container));
}

void MovieImpl::LayOutStaleClipLayers()
{
    // Laying out runs no script, so nothing joins the list meanwhile.
    for (size_t i = 0; i < StaleClipLayouts.GetSize(); ++i) StaleClipLayouts[i]->LayOutQueuedClipLayers();
    StaleClipLayouts.Clear();
}

void MovieImpl::PlaceMaskNodes()
{
    for (size_t i = 0; i < Masks.GetSize(); ++i) Masks[i]->UpdateNodeMatrix();
}

void MovieImpl::TrackMask(DisplayObjectBase* mask, bool on)
{
    for (size_t i = 0; i < Masks.GetSize(); ++i)
        if (Masks[i] == mask) {
            if (!on) Masks.RemoveAt(i);
            return;
        }
    if (on) Masks.PushBack(mask);
}

// Bound definitions and fonts ---------------------------------------------------------------------

bool MovieImpl::BindMovieDef(MovieDefImpl* def)
{
    if (!def) return false;
    for (size_t i = 0; i < Defs.GetSize(); ++i)
        if (Defs[i].pDef.Get() == def) return true;
    Binding b;
    b.pDef = def;
    b.pFonts = Ptr<FontManager>::Adopt(new FontManager(this, def, pFontStates.Get()));
    return b.pFonts && Defs.PushBack(b);
}

FontManager* MovieImpl::GetFontManager(MovieDefImpl* def) const
{
    for (size_t i = 0; i < Defs.GetSize(); ++i)
        if (Defs[i].pDef.Get() == def) return Defs[i].pFonts.Get();
    return nullptr;
}

void MovieImpl::MarkTextFieldsChanged(DisplayObjContainer* container, uint8_t mask)
{
    const DisplayList& list = container->GetDisplayList();
    for (size_t i = 0; i < list.GetCount(); ++i) {
        DisplayObject* child = list.GetAt(i);
        if (TextField* field = AsTextField(child)) field->SetStateChangeFlags(mask);
        else if (child->IsSprite()) MarkTextFieldsChanged(static_cast<DisplayObjContainer*>(child), mask);
    }
}

uint8_t MovieImpl::UpdateFontStates()
{
    if (!pFontStates) return 0;
    auto lib = Ptr<FontLib>::Adopt(static_cast<FontLib*>(States.GetStateAddRef(StateBag::State_FontLib)));
    auto map = Ptr<FontMap>::Adopt(static_cast<FontMap*>(States.GetStateAddRef(StateBag::State_FontMap)));
    auto provider = Ptr<FontProvider>::Adopt(static_cast<FontProvider*>(States.GetStateAddRef(StateBag::State_FontProvider)));
    auto translator = Ptr<RefCountImpl>::Adopt(States.GetStateAddRef(StateBag::State_Translator));
    return pFontStates->SetStates(lib.Get(), map.Get(), provider.Get(), translator.Get());
}

bool MovieImpl::RegisterFont(MovieDefImpl* source, FontResource* font)
{
    if (!font) return false;
    RegisteredFont r;
    r.pSource = source;
    r.pFont = font;
    return RegisteredFonts.PushBack(r);
}

FontResource* MovieImpl::FindRegisteredFont(const char* name, uint32_t flags, MovieDefImpl** source) const
{
    if (source) *source = nullptr;
    if (!name) return nullptr;
    const size_t size = std::strlen(name);
    for (size_t i = 0; i < RegisteredFonts.GetSize(); ++i) {
        FontResource* font = RegisteredFonts[i].pFont.Get();
        const char* fontName = font->GetName();
        if (!fontName || !MovieDefImpl::FontFlagsMatch(font->GetFontFlags(), flags)) continue;
        if (std::strlen(fontName) != size || String::CompareNoCase(fontName, size, name) != 0) continue;
        if (source) *source = RegisteredFonts[i].pSource.Get();
        font->AddRef();
        return font;
    }
    return nullptr;
}

void MovieImpl::UnregisterFonts(MovieDefImpl* source)
{
    for (size_t i = RegisteredFonts.GetSize(); i-- > 0;)
        if (RegisteredFonts[i].pSource.Get() == source) RegisteredFonts.RemoveAt(i);
    for (size_t i = 0; i < Defs.GetSize(); ++i)
        if (Defs[i].pFonts) Defs[i].pFonts->DropHandlesOfMovieDef(source);
}

// Scripts -----------------------------------------------------------------------------------------

bool MovieImpl::Invoke(const char* path, const char* format, ...)
{
    if (!pScriptRoot) {
        LogMessage("Invoke of '%s' failed: the movie has no script root", path ? path : "");
        return false;
    }
    va_list args;
    va_start(args, format);
    const bool ok = pScriptRoot->Invoke(this, path, format, args);
    va_end(args);
    return ok;
}

void MovieImpl::LogMessage(const char* format, ...) const
{
    Ptr<LogState> state = Ptr<LogState>::Adopt(States.GetLogState());
    Log* log = state ? state->GetLog() : Log::GetGlobalLog();
    if (!log) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    log->LogError("%s", text);
}

} // namespace Vantorium::Wqo
