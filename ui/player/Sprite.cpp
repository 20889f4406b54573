#include "ui/player/Sprite.h"

#include "ui/kernel/ArrayData.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/PlaceObjectTag.h"
#include "ui/player/ScriptRootHooks.h"
#include "ui/player/Stream.h"
#include "ui/player/TimelineScratch.h"

namespace Vantorium::Wqo {

namespace {

enum : uint32_t { Tag_PlaceObject = 4, Tag_RemoveObject = 5, Tag_PlaceObject2 = 26, Tag_RemoveObject2 = 28, Tag_PlaceObject3 = 70 };

bool IsDisplayListTag(uint32_t code)
{
    return code == Tag_PlaceObject || code == Tag_RemoveObject || code == Tag_PlaceObject2 || code == Tag_RemoveObject2 ||
           code == Tag_PlaceObject3;
}

// Reads a frame's display-list tags one by one; tags whose data is broken are passed over.
template <typename F> void ForEachFrameTag(MovieDefImpl* defImpl, const SpriteDef* def, uint32_t frame, F&& visit)
{
    size_t count = 0;
    const ExecuteTag* tags = def->GetFrameTags(frame, &count);
    if (!count) return;
    const ArrayData<uint8_t>& bytes = defImpl->GetDataDef()->GetBytes();
    Stream in(bytes.GetData(), bytes.GetSize(), defImpl->GetFileUrl());
    for (size_t i = 0; i < count; ++i) {
        if (!IsDisplayListTag(tags[i].TagCode)) continue;
        if (!in.EnterTag(tags[i].DataOffset, tags[i].DataLength)) continue;
        PlaceObjectTag tag;
        const bool ok = tag.Read(in, tags[i].TagCode);
        in.CloseTag();
        if (ok) visit(tag);
    }
}

} // namespace

Sprite::Sprite(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, SpriteDef* def)
    : DisplayObjContainer(movie, defImpl, parent, id), pDef(def)
{
}

Sprite::~Sprite()
{
    Relink(pHitArea, nullptr);
    Relink(pHitAreaOwner, nullptr);
}

Sprite* Sprite::SpriteOf(const WeakPtrProxy* proxy)
{
    void* alive = proxy ? proxy->GetObject() : nullptr;
    return alive ? static_cast<Sprite*>(static_cast<DisplayObjectBase*>(static_cast<RefCountWeakSupportImpl*>(alive)))
                 : nullptr;
}

void Sprite::Relink(WeakPtrProxy*& link, Sprite* to)
{
    WeakPtrProxy* proxy = to ? to->CreateWeakProxy() : nullptr;
    if (link) link->Release();
    link = proxy;
}

Sprite* Sprite::GetHitArea() const { return SpriteOf(pHitArea); }
Sprite* Sprite::GetHitAreaOwner() const { return SpriteOf(pHitAreaOwner); }

void Sprite::SetHitArea(Sprite* area)
{
    Sprite* previous = GetHitArea();
    if (previous == area) return;
    if (previous && previous->GetHitAreaOwner() == this) Relink(previous->pHitAreaOwner, nullptr);
    Relink(pHitArea, area);
    if (area) Relink(area->pHitAreaOwner, this);
}

bool Sprite::PointTestLocal(float x, float y, bool testShape) const
{
    const Sprite* area = testShape ? GetHitArea() : nullptr;
    if (!area) return DisplayObjContainer::PointTestLocal(x, y, testShape);
    // The area's own content answers, whatever hit area it has itself (no chain, no cycle).
    float sx, sy, ax, ay;
    LocalToGlobal(x, y, &sx, &sy);
    area->GlobalToLocal(sx, sy, &ax, &ay);
    return area->DisplayObjContainer::PointTestLocal(ax, ay, true);
}

void Sprite::OnPlaced()
{
    if (Started) return;
    Started = true;
    CurrentFrame = 0;
    if (GetFramesLoaded() > 0) ExecuteFrameTags(0);
}

void Sprite::ExecuteFrameTags(uint32_t frame)
{
    // The frame's script blocks run before its display-list tags.
    if (ScriptRootHooks* root = pMovie ? pMovie->GetScriptRoot() : nullptr) root->OnFrameEntered(this, frame);
    HoldClipLayout();
    ForEachFrameTag(pDefImpl, pDef.Get(), frame, [&](const PlaceObjectTag& tag) {
        if (tag.Flags & PlaceObjectTag::Remove) RemoveTimelineObject(int32_t(tag.Depth));
        else if (tag.Flags & PlaceObjectTag::Has_Move) MoveTimelineObject(tag, frame);
        else if (tag.Flags & PlaceObjectTag::Has_Character) PlaceTimelineObject(tag, frame);
    });
    ReleaseClipLayout();
}

void Sprite::AdvanceFrame()
{
    if (Play != State_Playing || IsUnloading()) return;
    const uint32_t loaded = GetFramesLoaded();
    if (loaded <= 1 && GetFrameCount() <= 1) return;
    uint32_t next = CurrentFrame + 1;
    if (next >= loaded) {
        if (loaded < GetFrameCount()) return; // wait for the frame to load
        next = 0;
    }
    MoveToFrame(next);
}

void Sprite::GotoFrame(uint32_t frame)
{
    if (!HasStateFlag(DOState_MovieClip) || IsUnloading() || Depth < -1) return;
    const uint32_t loaded = GetFramesLoaded();
    if (loaded == 0) return;
    if (frame >= loaded) frame = loaded - 1;
    MoveToFrame(frame);
    Play = State_Stopped;
}

void Sprite::MoveToFrame(uint32_t target)
{
    if (target == CurrentFrame) return;
    if (target > CurrentFrame) {
        for (uint32_t f = CurrentFrame + 1; f <= target; ++f) {
            CurrentFrame = f;
            ExecuteFrameTags(f);
        }
        return;
    }
    RebuildToFrame(target);
}

void Sprite::RebuildToFrame(uint32_t target)
{
    // The movie's scratch list, or one of our own if a rebuild is already using it.
    TimelineScratch own;
    TimelineScratch& movieScratch = pMovie->GetTimelineScratch();
    TimelineScratch& slots = movieScratch.InUse ? own : movieScratch;
    slots.Reset();
    slots.InUse = true;
    // The target frame's list as the timeline builds it, by depth.
    for (uint32_t f = 0; f <= target; ++f) {
        ForEachFrameTag(pDefImpl, pDef.Get(), f, [&](const PlaceObjectTag& tag) {
            const intptr_t at = slots.Find(tag.Depth);
            if (tag.Flags & PlaceObjectTag::Remove) {
                if (at >= 0) slots.RemoveAt(size_t(at));
                return;
            }
            if (!(tag.Flags & PlaceObjectTag::Has_Move)) {
                if (at >= 0 || !(tag.Flags & PlaceObjectTag::Has_Character)) return;
                slots.InsertAt(size_t(-at - 1), tag, f);
                return;
            }
            if (at < 0) {
                if (tag.Flags & PlaceObjectTag::Has_Character) slots.InsertAt(size_t(-at - 1), tag, f);
                return;
            }
            TimelineScratch::Slot& s = slots[size_t(at)];
            if ((tag.Flags & PlaceObjectTag::Has_Character) && tag.CharacterId != s.Tag.CharacterId) {
                s.Tag.CharacterId = tag.CharacterId;
                s.CreateFrame = f;
            }
            if (tag.Flags & PlaceObjectTag::Has_Matrix) s.Tag.Matrix = tag.Matrix;
            if (tag.Flags & PlaceObjectTag::Has_Cxform) s.Tag.ColorTransform = tag.ColorTransform;
            if (tag.Flags & PlaceObjectTag::Has_Ratio) s.Tag.Ratio = tag.Ratio;
            if (tag.Flags & PlaceObjectTag::Has_Name) s.Tag.Name = tag.Name;
            if (tag.Flags & PlaceObjectTag::Has_ClipDepth) s.Tag.ClipDepth = tag.ClipDepth;
            if (tag.Flags & PlaceObjectTag::Has_BlendMode) s.Tag.BlendMode = tag.BlendMode;
            if (tag.Flags & PlaceObjectTag::Has_Filters) s.Tag.Filters = tag.Filters;
            if (tag.Flags & PlaceObjectTag::Has_Visible) s.Tag.Visible = tag.Visible;
            s.Tag.Flags |= tag.Flags & ~uint32_t(PlaceObjectTag::Has_Move | PlaceObjectTag::Has_Character);
        });
    }
    // The removals, then the placements, lay out clip groups once each, after their last.
    HoldClipLayout();
    // Timeline children that are not in the target frame as they are go; script children stay.
    for (size_t i = Children.GetCount(); i-- > 0;) {
        // Unbinding a removed child's name may run script that changes the list.
        if (i >= Children.GetCount()) continue;
        DisplayObject* child = Children.GetAt(i);
        if (child->GetDepth() < 0) continue;
        const intptr_t at = slots.Find(uint32_t(child->GetDepth()));
        const bool stays = at >= 0 && slots[size_t(at)].Tag.CharacterId == child->GetId() &&
                           child->GetCreateFrame() <= target && slots[size_t(at)].CreateFrame == child->GetCreateFrame();
        if (!stays) RemoveEntry(i, true);
    }
    ReleaseClipLayout();
    CurrentFrame = target;
    // Going back enters the target frame as going forward does: its scripts come first.
    if (ScriptRootHooks* root = pMovie ? pMovie->GetScriptRoot() : nullptr) root->OnFrameEntered(this, target);
    // Placing may rebuild nothing, but it may make sprites: the scratch is handed back first.
    HoldClipLayout();
    for (size_t i = 0; i < slots.GetCount(); ++i) {
        PlaceObjectTag tag = slots[i].Tag;
        const uint32_t frame = slots[i].CreateFrame;
        if (Children.GetAtDepth(int32_t(tag.Depth))) {
            // A kept object takes the target frame's transform, colour and ratio: what the
            // frame's tags leave out is the placement's default, not what a later frame gave it,
            // so a looping tween starts again where it started.
            tag.Flags |= PlaceObjectTag::Has_Move | PlaceObjectTag::Has_Matrix | PlaceObjectTag::Has_Cxform |
                         PlaceObjectTag::Has_Ratio;
            tag.Flags &= ~uint32_t(PlaceObjectTag::Has_Character | PlaceObjectTag::Has_Name);
            MoveTimelineObject(tag, frame);
        } else {
            tag.Flags |= PlaceObjectTag::Has_Character;
            tag.Flags &= ~uint32_t(PlaceObjectTag::Has_Move);
            PlaceTimelineObject(tag, frame);
        }
    }
    ReleaseClipLayout();
    slots.InUse = false;
}

} // namespace Vantorium::Wqo
