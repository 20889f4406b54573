#include "ui/player/DisplayObjContainer.h"
#include "ui/player/DisplayObjectPeer.h"
#include "ui/player/ScriptRootHooks.h"

#include "ui/player/Button.h"
#include "ui/player/ButtonDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/PlaceObjectTag.h"
#include "ui/player/ShapeDef.h"
#include "ui/player/MorphShapeObject.h"
#include "ui/player/ShapeObject.h"
#include "ui/player/StaticTextCharacter.h"
#include "ui/player/TextField.h"
#include "ui/player/Sprite.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeShape.h"

namespace Vantorium::Wqo {

DisplayObjContainer::DisplayObjContainer(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id)
    : InteractiveObject(movie, defImpl, parent, id)
{
    SetStateFlag(DOState_InteractiveContainer);
}

DisplayObjContainer::~DisplayObjContainer()
{
    ReleaseClipGroups();
    for (size_t i = 0; i < Children.GetCount(); ++i) Children.GetAt(i)->SetParent(nullptr);
}

Render::TreeNode* DisplayObjContainer::CreateRenderNode(Render::ContextImpl* context)
{
    return Render::TreeContainer::Create(context);
}

Render::TreeContainer* DisplayObjContainer::RenderContainerAsIs()
{
    return static_cast<Render::TreeContainer*>(GetRenderNode());
}

Render::TreeContainer* DisplayObjContainer::GetRenderContainer()
{
    LayOutIfStale();
    return RenderContainerAsIs();
}

unsigned DisplayObjContainer::GetNestingLevel() const
{
    unsigned n = 0;
    for (const DisplayObjContainer* p = pParent; p; p = p->GetParent()) ++n;
    return n;
}

bool DisplayObjContainer::Contains(const DisplayObjectBase* object) const
{
    if (!object) return false;
    for (const DisplayObjectBase* p = object; p; p = p->GetParent())
        if (p == this) return true;
    return false;
}

InteractiveObject* DisplayObjContainer::FindInteractiveListNeighbour(const DisplayObject* child) const
{
    if (IsUnloading()) return nullptr;
    const size_t n = Children.GetCount();
    if (n == 0) return GetNextInteractive();
    auto listed = [](const DisplayObject* o) {
        return o->IsInteractive() && static_cast<const InteractiveObject*>(o)->IsOnInteractiveList();
    };
    // Outward from the child's place: its neighbours are usually listed, so an added child costs
    // no walk of its siblings.
    const intptr_t at = Children.Find(child);
    const size_t i = at < 0 ? n : size_t(at);
    for (size_t k = i + 1; k < n; ++k)
        if (listed(Children.GetAt(k))) return static_cast<InteractiveObject*>(Children.GetAt(k));
    const InteractiveObject* last = nullptr;
    for (size_t k = i; k-- > 0 && !last;)
        if (listed(Children.GetAt(k))) last = static_cast<const InteractiveObject*>(Children.GetAt(k));
    if (!last) return GetNextInteractive();
    // After the last block of this container's subtree.
    InteractiveObject* e = last->GetNextInteractive();
    while (e && e != this && Contains(e)) e = e->GetNextInteractive();
    return e;
}

bool DisplayObjContainer::AddChildAt(DisplayObject* child, size_t index)
{
    if (!child || index > Children.GetCount()) return false;
    // A container may not hold itself or one of its ancestors.
    if (child->IsContainer() && static_cast<DisplayObjContainer*>(child)->Contains(this)) return false;
    Ptr<DisplayObject> keep = child;
    if (DisplayObjContainer* old = child->GetParent()) {
        const intptr_t at = old->Children.Find(child);
        if (at >= 0) {
            old->Children.RemoveAt(size_t(at), old->RenderContainerAsIs());
            old->TakeChildNode(child);
            if (old == this && size_t(at) < index) --index;
        }
    }
    child->SetParent(this);
    child->SetDepth(kNoDepth);
    child->SetStateFlag(DOState_ScriptDirty);
    if (!Children.Insert(index, child, RenderContainerAsIs())) return false;
    // Without clip layers laid out no child has a clip depth: only one the new child brings needs
    // a layout, which spares a look at every sibling.
    if (child->GetClipDepth() != 0 || Children.IsOwnerLayingOut()) MarkClipLayoutStale();
    if (child->IsInteractive()) pMovie->LinkInteractiveSubtree(static_cast<InteractiveObject*>(child));
    return true;
}

bool DisplayObjContainer::RemoveChildAt(size_t index)
{
    if (index >= Children.GetCount()) return false;
    RemoveEntry(index);
    return true;
}

bool DisplayObjContainer::SwapChildren(size_t a, size_t b)
{
    const bool ok = Children.Swap(a, b, RenderContainerAsIs());
    if (Children.IsOwnerLayingOut()) MarkClipLayoutStale();
    else UpdateClipLayers();
    // The interactive list keeps child order.
    if (ok && a != b)
        for (size_t i : {a, b})
            if (DisplayObject* child = Children.GetAt(i); child->IsInteractive())
                pMovie->RelinkInteractiveList(static_cast<InteractiveObject*>(child));
    return ok;
}

void DisplayObjContainer::ReleaseClipGroups()
{
    for (size_t i = 0; i < ClipGroups.GetSize(); ++i) {
        Render::TreeContainer* group = ClipGroups[i];
        if (group->GetChildCount()) group->Remove(0, group->GetChildCount());
        group->SetMaskNode(nullptr);
        group->Release();
    }
    ClipGroups.Clear();
}

void DisplayObjContainer::ReleaseClipLayout()
{
    if (ClipLayoutHolds == 0 || --ClipLayoutHolds) return;
    LayOutIfStale();
}

void DisplayObjContainer::LayOutIfStale()
{
    if (ClipLayoutPending && !ClipLayoutHolds) UpdateClipLayers();
}

void DisplayObjContainer::LayOutQueuedClipLayers()
{
    ClipLayoutQueued = false;
    LayOutIfStale();
}

void DisplayObjContainer::MarkClipLayoutStale()
{
    ClipLayoutPending = true;
    if (!ClipLayoutQueued && pMovie) ClipLayoutQueued = pMovie->QueueClipLayout(this);
    // Without a place on the list the layout cannot wait for the frame.
    if (!ClipLayoutQueued) LayOutIfStale();
}

void DisplayObjContainer::TakeOutOfClipLayout(DisplayObject* child)
{
    Render::TreeNode* node = child->PeekRenderNode();
    Render::TreeNode* parent = node ? node->GetParentNode() : nullptr;
    if (!parent || child->GetMaskOwner() || child->HasStateFlag(DOState_TopmostLevel)) return;
    Render::TreeContainer* holder = parent == PeekRenderNode() ? RenderContainerAsIs() : nullptr;
    for (size_t i = 0; i < ClipGroups.GetSize() && !holder; ++i)
        if (ClipGroups[i] == parent) holder = ClipGroups[i];
    if (!holder) return;
    // A clip layer masks its group.
    if (holder != PeekRenderNode() && holder->GetMaskNode() == node) return holder->SetMaskNode(nullptr);
    for (size_t i = holder->GetChildCount(); i-- > 0;)
        if (holder->GetChild(i) == node) {
            holder->Remove(i, 1);
            return;
        }
}

void DisplayObjContainer::TakeChildNode(DisplayObject* child)
{
    TakeOutOfClipLayout(child);
    // A clip layer leaves its group unmasked: the layers are laid out again without it.
    if (Children.IsOwnerLayingOut()) MarkClipLayoutStale();
}

void DisplayObjContainer::ReturnChildNode(DisplayObject* child)
{
    Render::TreeNode* node = child->PeekRenderNode();
    if (!node || node->GetParentNode() || child->GetParent() != this || !DisplayList::DrawsInParent(child)) return;
    // Under clip layers the layout places it, in a group or here.
    if (Children.IsOwnerLayingOut()) return MarkClipLayoutStale();
    const intptr_t at = Children.Find(child);
    Render::TreeContainer* to = RenderContainerAsIs();
    if (at >= 0 && to) to->Insert(Children.GetRenderPosition(size_t(at)), node);
}

void DisplayObjContainer::UpdateClipLayers()
{
    if (ClipLayoutHolds) {
        ClipLayoutPending = true;
        return;
    }
    ClipLayoutPending = false;
    bool anyClip = false;
    for (size_t i = 0; i < Children.GetCount() && !anyClip; ++i) anyClip = Children.GetAt(i)->GetClipDepth() != 0;
    if (!anyClip && !Children.IsOwnerLayingOut()) return;
    Render::TreeContainer* node = RenderContainerAsIs();
    if (!node) return;
    const size_t base = Children.GetRenderBase();
    if (node->GetChildCount() > base) node->Remove(base, node->GetChildCount() - base);
    ReleaseClipGroups();
    Children.SetOwnerLaysOut(anyClip);
    ++ClipLayouts;
    // Clip layers nest: one inside another's range clips what it covers inside the outer group,
    // and each group ends after the last depth its clip names.
    struct OpenGroup {
        Render::TreeContainer* Group;
        int32_t End;
    };
    constexpr size_t kMaxOpen = 64;
    OpenGroup open[kMaxOpen];
    size_t openCount = 0;
    for (size_t i = 0; i < Children.GetCount(); ++i) {
        DisplayObject* child = Children.GetAt(i);
        Render::TreeNode* childNode = child->GetRenderNode();
        if (!childNode || child->HasStateFlag(DOState_TopmostLevel) || child->GetMaskOwner()) continue;
        while (openCount && (child->GetDepth() < 0 || child->GetDepth() > open[openCount - 1].End)) --openCount;
        Render::TreeContainer* parent = openCount ? open[openCount - 1].Group : node;
        if (child->GetClipDepth() && child->GetDepth() >= 0 && pMovie->GetRenderContext()) {
            Render::TreeContainer* g = Render::TreeContainer::Create(pMovie->GetRenderContext());
            if (!g) continue;
            if (!ClipGroups.PushBack(g)) {
                g->Release();
                continue;
            }
            parent->Add(g);
            g->SetMaskNode(childNode);
            if (openCount < kMaxOpen) open[openCount++] = {g, int32_t(child->GetClipDepth())};
            continue;
        }
        parent->Add(childNode);
    }
}

void DisplayObjContainer::RemoveEntry(size_t index, bool byTimeline)
{
    Ptr<DisplayObject> child = Children.GetAt(index);
    DisplayObjectPeer* peer = byTimeline ? child->GetScriptPeer() : nullptr;
    if (peer) peer->QueueRemovedEvent(false);
    // A child whose removed event is queued leaves the list now and unloads with that event.
    const bool held = peer && child->GetDepth() < -1;
    Children.RemoveAt(index, RenderContainerAsIs());
    if (Children.IsOwnerLayingOut()) TakeOutOfClipLayout(child.Get());
    pMovie->OnObjectRemoved(child.Get());
    if (!held) {
        child->OnEventUnload();
        if (peer) peer->OnTimelineRemove();
    }
    child->SetParent(nullptr);
    if (Children.IsOwnerLayingOut()) MarkClipLayoutStale();
}

DisplayObject* DisplayObjContainer::CreateCharacter(uint32_t characterId)
{
    if (!pDefImpl) return nullptr;
    Ptr<CharacterDef> def = Ptr<CharacterDef>::Adopt(pDefImpl->GetCharacterDef(characterId));
    if (!def) return nullptr;
    if (def->GetType() == CharacterDef::Sprite || def->GetType() == CharacterDef::Button) {
        if (GetNestingLevel() + 1 >= kMaxNesting) return nullptr;
        // A timeline or button inside itself would make objects without end.
        for (const DisplayObjContainer* p = this; p; p = p->GetParent())
            if (p->GetCharacterDef() == def.Get()) return nullptr;
    }
    return MakeCharacterObject(pMovie, pDefImpl, this, characterId, def.Get());
}

DisplayObject* DisplayObjContainer::MakeCharacterObject(MovieImpl* movie, MovieDefImpl* defImpl,
                                                        DisplayObjContainer* parent, uint32_t characterId,
                                                        CharacterDef* def)
{
    if (!movie || !defImpl || !def || !movie->ChargeObjectBudget()) return nullptr;
    DisplayObject* object = nullptr;
    uint64_t bytes = 0;
    const auto make = [&](auto* made) {
        object = made;
        bytes = sizeof(*made);
    };
    switch (def->GetType()) {
    case CharacterDef::Shape:
        make(new ShapeObject(movie, defImpl, parent, characterId, static_cast<ShapeDef*>(def)));
        break;
    case CharacterDef::MorphShape:
        make(new MorphShapeObject(movie, defImpl, parent, characterId, static_cast<MorphShapeDef*>(def)));
        break;
    case CharacterDef::Sprite:
        make(new Sprite(movie, defImpl, parent, characterId, static_cast<SpriteDef*>(def)));
        break;
    case CharacterDef::Button:
        make(new Button(movie, defImpl, parent, characterId, static_cast<ButtonDef*>(def)));
        break;
    case CharacterDef::TextField:
        make(new TextField(movie, defImpl, parent, characterId, static_cast<TextFieldDef*>(def)));
        break;
    case CharacterDef::StaticText:
        make(new StaticTextCharacter(movie, defImpl, parent, characterId, static_cast<StaticTextDef*>(def)));
        break;
    default:
        break;
    }
    if (!object) return nullptr;
    if ((object->GetObjectType() == Type_TextField && !static_cast<TextField*>(object)->GetDocView()) ||
        !movie->AdmitObject(object, bytes)) {
        object->Release();
        return nullptr;
    }
    return object;
}

void DisplayObjContainer::ApplyTag(DisplayObject* object, const PlaceObjectTag& tag)
{
    // Once a script moved an object the timeline keeps its hands off the transform.
    const bool scripted = object->HasStateFlag(DOState_ScriptDirty);
    if ((tag.Flags & PlaceObjectTag::Has_Matrix) && !scripted) object->SetMatrix(tag.Matrix);
    if ((tag.Flags & PlaceObjectTag::Has_Cxform) && !scripted) object->SetCxform(tag.ColorTransform);
    if (tag.Flags & PlaceObjectTag::Has_Ratio) object->SetRatio(tag.Ratio);
    if (tag.Flags & PlaceObjectTag::Has_ClipDepth) object->SetClipDepth(tag.ClipDepth);
    if (tag.Flags & PlaceObjectTag::Has_BlendMode) object->SetBlendMode(tag.BlendMode);
    if (tag.Flags & PlaceObjectTag::Has_Filters) ApplyFilters(object, tag.Filters.Get());
    if (tag.Flags & PlaceObjectTag::Has_Visible) object->SetVisible(tag.Visible != 0);
    if (tag.Flags & PlaceObjectTag::Has_Name) {
        ASString name(object->GetMovieImpl()->GetStringManager().GetEmptyStringNode());
        name.AssignNode(object->GetMovieImpl()->GetStringManager().CreateStringNode(tag.Name.ToCStr(), tag.Name.GetSize()));
        object->SetName(name);
    }
}

void DisplayObjContainer::ApplyFilters(DisplayObject* object, Render::FilterSet* filters)
{
    if (object->GetObjectType() == Type_TextField) {
        static_cast<TextField*>(object)->SetFilters(filters);
        return;
    }
    // The set may be shared (a button record's): one that must keep cache-as-bitmap is a copy.
    Ptr<Render::FilterSet> set = filters;
    if (object->GetCacheAsBitmap() && !(filters && filters->GetCacheAsBitmap())) {
        set = Ptr<Render::FilterSet>::Adopt(filters ? filters->Clone(false) : new Render::FilterSet());
        if (!set) return;
        set->SetCacheAsBitmap(true);
    }
    object->SetFilters(set.Get());
}

DisplayObject* DisplayObjContainer::PlaceTimelineObject(const PlaceObjectTag& tag, uint32_t frame)
{
    const int32_t depth = int32_t(tag.Depth);
    if (Children.FindDepth(depth) >= 0) return nullptr;
    Ptr<DisplayObject> object = Ptr<DisplayObject>::Adopt(CreateCharacter(tag.CharacterId));
    if (!object) {
        if (pScriptPeer) pScriptPeer->AddDisplayObject(nullptr, tag.CharacterId);
        return nullptr;
    }
    object->SetDepth(depth);
    object->SetCreateFrame(frame);
    object->SetStateFlag(DOState_TimelinePlaced);
    ApplyTag(object.Get(), tag);
    if (!(tag.Flags & PlaceObjectTag::Has_Name)) object->SetGeneratedName();
    if (!Children.InsertAtDepth(object.Get(), RenderContainerAsIs())) return nullptr;
    // Without clip layers before or now the list placed the node itself: no layout to redo.
    if (object->GetClipDepth() || Children.IsOwnerLayingOut()) UpdateClipLayers();
    // Listed before its first frame places its own children.
    if (object->IsInteractive()) pMovie->LinkInteractiveSubtree(static_cast<InteractiveObject*>(object.Get()));
    if (pScriptPeer) pScriptPeer->AddDisplayObject(object.Get(), tag.CharacterId);
    object->OnPlaced();
    return object.Get();
}

void DisplayObjContainer::MoveTimelineObject(const PlaceObjectTag& tag, uint32_t frame)
{
    const intptr_t at = Children.FindDepth(int32_t(tag.Depth));
    if (at < 0) {
        // A change naming a character where nothing stands places it: there is nothing to replace.
        if (tag.Flags & PlaceObjectTag::Has_Character) PlaceTimelineObject(tag, frame);
        return;
    }
    DisplayObject* object = Children.GetAt(size_t(at));
    if ((tag.Flags & PlaceObjectTag::Has_Character) && tag.CharacterId != object->GetId()) {
        // Replacing keeps the old transform unless the tag gives one.
        PlaceObjectTag merged = tag;
        if (!(tag.Flags & PlaceObjectTag::Has_Matrix)) {
            merged.Matrix = object->GetMatrix();
            merged.Flags |= PlaceObjectTag::Has_Matrix;
        }
        if (!(tag.Flags & PlaceObjectTag::Has_Cxform)) {
            merged.ColorTransform = object->GetCxform();
            merged.Flags |= PlaceObjectTag::Has_Cxform;
        }
        Ptr<DisplayObject> replacement = Ptr<DisplayObject>::Adopt(CreateCharacter(tag.CharacterId));
        if (!replacement) return;
        replacement->SetDepth(int32_t(tag.Depth));
        replacement->SetCreateFrame(frame);
        replacement->SetStateFlag(DOState_TimelinePlaced);
        ApplyTag(replacement.Get(), merged);
        if (!(tag.Flags & PlaceObjectTag::Has_Name)) {
            // The replacement takes the old name, made up by the player or not.
            replacement->SetName(object->GetName());
            if (object->HasStateFlag(DOState_Unnamed)) replacement->SetStateFlag(DOState_Unnamed);
        }
        RemoveEntry(size_t(at));
        if (Children.Insert(size_t(at), replacement.Get(), RenderContainerAsIs())) {
            UpdateClipLayers();
            if (replacement->IsInteractive())
                pMovie->LinkInteractiveSubtree(static_cast<InteractiveObject*>(replacement.Get()));
            if (pScriptPeer) pScriptPeer->AddDisplayObject(replacement.Get(), tag.CharacterId);
            replacement->OnPlaced();
        }
        return;
    }
    const uint32_t clipBefore = object->GetClipDepth();
    ApplyTag(object, tag);
    if (object->GetClipDepth() != clipBefore) UpdateClipLayers();
}

void DisplayObjContainer::RemoveTimelineObject(int32_t depth)
{
    const intptr_t at = Children.FindDepth(depth);
    if (at >= 0) RemoveEntry(size_t(at), true);
}

DrawingContext* DisplayObjContainer::GetDrawingContext()
{
    if (pDrawing) return pDrawing.Get();
    pDrawing = MakeDrawing(pMovie->GetRenderContext(), pMovie->GetBudgetHeap());
    if (!pDrawing) return nullptr;
    Render::TreeContainer* node = RenderContainerAsIs();
    if (node && pDrawing->GetRenderNode()) {
        node->Insert(0, pDrawing->GetRenderNode());
        Children.SetRenderBase(1);
    }
    pMovie->AddDrawingContext(pDrawing.Get());
    return pDrawing.Get();
}

Render::RectF DisplayObjContainer::ContentBounds(const Render::Matrix2x4& m, bool strokes) const
{
    Render::RectF result;
    bool any = false;
    if (pDrawing && !pDrawing->IsEmpty()) {
        m.TransformBounds(&result, strokes ? pDrawing->GetBounds() : pDrawing->GetRectBounds());
        any = true;
    }
    for (size_t i = 0; i < Children.GetCount(); ++i) {
        const DisplayObject* child = Children.GetAt(i);
        if (child->GetMaskOwner()) continue; // masks are not drawn
        Render::Matrix2x4 cm = child->GetContentMatrix();
        cm.Append(m);
        const Render::RectF b = child->GetShownBounds(cm, strokes);
        if (b.x1 == 0 && b.y1 == 0 && b.x2 == 0 && b.y2 == 0) continue;
        if (!any) result = b;
        else result.Union(b);
        any = true;
    }
    return result;
}

DisplayObject* DisplayObjContainer::GetTopMostChildAt(float x, float y) const
{
    for (size_t i = Children.GetCount(); i-- > 0;) {
        DisplayObject* child = Children.GetAt(i);
        float lx, ly;
        if (MapToChild(i, x, y, &lx, &ly) && child->PointTestLocal(lx, ly, true)) return child;
    }
    return nullptr;
}

bool DisplayObjContainer::MapToChild(size_t index, float x, float y, float* lx, float* ly) const
{
    const DisplayObject* child = Children.GetAt(index);
    if (!child->GetVisible() || child->GetClipDepth() || child->GetMaskOwner()) return false;
    // A 3D child is hit where its projected plane shows the point.
    child->ParentToLocal(x, y, lx, ly);
    if (!child->ScrollRectContains(*lx, *ly)) return false;
    // Under a clip layer only what the layer's shape covers can be hit.
    const int32_t depth = child->GetDepth();
    if (depth >= 0)
        for (size_t k = 0; k < index; ++k) {
            const DisplayObject* clip = Children.GetAt(k);
            if (!clip->GetClipDepth() || clip->GetDepth() < 0 || depth <= clip->GetDepth() || depth > int32_t(clip->GetClipDepth()))
                continue;
            float cx, cy;
            clip->ParentToLocal(x, y, &cx, &cy);
            if (!clip->PointTestLocal(cx, cy, true)) return false;
        }
    if (DisplayObjectBase* mask = child->GetMask()) {
        float sx, sy;
        LocalToGlobal(x, y, &sx, &sy);
        if (!mask->HitTest(sx, sy, true)) return false;
    }
    return true;
}

bool DisplayObjContainer::PointTestLocal(float x, float y, bool testShape) const
{
    if (!testShape) {
        const Render::RectF b = GetBounds(Render::Matrix2x4());
        return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2 && !b.IsEmpty();
    }
    return GetTopMostChildAt(x, y) != nullptr || (pDrawing && pDrawing->HitTest(x, y, pMovie->GetScriptRoot()));
}

void DisplayObjContainer::OnEventUnload()
{
    SetStateFlag(DOState_PendingRemoval);
    for (size_t i = Children.GetCount(); i-- > 0;) {
        DisplayObject* child = Children.GetAt(i);
        pMovie->OnObjectRemoved(child);
        child->OnEventUnload();
    }
    InteractiveObject::OnEventUnload();
}

void DisplayObjContainer::OnEventReload()
{
    InteractiveObject::OnEventReload();
    for (size_t i = 0; i < Children.GetCount(); ++i) Children.GetAt(i)->OnEventReload();
}

} // namespace Vantorium::Wqo
