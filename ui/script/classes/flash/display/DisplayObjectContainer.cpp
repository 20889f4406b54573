#include "ui/script/classes/flash/display/DisplayObjectContainer.h"
#include "ui/script/classes/flash/text/TextSnapshot.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/BudgetWatch.h"
#include "ui/script/ScriptContainer.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"
#include "ui/script/classes/flash/geom/Point.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

DisplayObjContainer* DisplayObjectContainer::GetContainer() const
{
    DisplayObjectBase* d = GetDisplayObject();
    return d && d->IsContainer() ? static_cast<DisplayObjContainer*>(d) : nullptr;
}

ScriptContainer* DisplayObjectContainer::GetContainerPeer() const
{
    return dynamic_cast<ScriptContainer*>(GetPeer());
}

} // namespace instance

void CollectObjectsUnderPoint(const DisplayObjContainer& container, float x, float y, std::vector<DisplayObjectBase*>& out,
                              bool countOwnDrawing)
{
    // One step per container being searched, children from the top down; hits go to the front,
    // so the list ends bottom first.
    struct Step {
        const DisplayObjContainer* Container;
        float X, Y;
        size_t Next; // children left to visit, counting down
        size_t HitsBefore;
    };
    if (!container.GetVisible()) return;
    std::vector<Step> stack{{&container, x, y, container.GetDisplayList().GetCount(), out.size()}};
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.Next == 0) {
            const Step done = top;
            stack.pop_back();
            // A sprite whose children gave nothing counts by its own drawing.
            if ((!stack.empty() || countOwnDrawing) && out.size() == done.HitsBefore)
                if (DrawingContext* drawing = done.Container->PeekDrawingContext(); drawing && drawing->HitTest(done.X, done.Y, done.Container->GetMovieImpl()->GetScriptRoot()))
                    out.insert(out.begin(), const_cast<DisplayObjContainer*>(done.Container));
            continue;
        }
        const size_t index = --top.Next;
        DisplayObject* child = top.Container->GetDisplayList().GetAt(index);
        float lx = 0, ly = 0;
        if (!child->GetScriptPeer() || !top.Container->MapToChild(index, top.X, top.Y, &lx, &ly)) continue;
        if (child->IsContainer()) {
            stack.push_back({static_cast<const DisplayObjContainer*>(static_cast<DisplayObjectBase*>(child)), lx, ly,
                             static_cast<DisplayObjContainer*>(static_cast<DisplayObjectBase*>(child))
                                 ->GetDisplayList()
                                 .GetCount(),
                             out.size()});
            continue;
        }
        if (child->PointTestLocal(lx, ly, true)) out.insert(out.begin(), child);
    }
}

namespace DisplayObjectContainerMembers {

using instance::DisplayObjectContainer;

#define ORV_DOC_THIS                                                                                                   \
    DisplayObjectContainer* self = NativeThis<DisplayObjectContainer>(vm, thisValue);                                  \
    if (!self) return;                                                                                                 \
    DisplayObjContainer* c = self->GetContainer();                                                                     \
    ScriptContainer* peer = self->GetContainerPeer();                                                                  \
    if (!c || !peer) return

// Scripts see the main timeline as the stage's child 0, so the stage's own children follow from
// index 1. It stays in place: the index operations leave it where it is.

#define ORV_DOC_STAGE                                                                                                  \
    DisplayObjContainer* timeline = StageTimeline(vm, c);                                                              \
    const size_t first = timeline ? 1 : 0;                                                                             \
    const size_t count = c->GetDisplayList().GetCount() + first

void ThrowNull(ScriptVM& vm) { vm.ThrowTypeError(ScriptError(ScriptError::NullArgument, vm)); }
void ThrowRange(ScriptVM& vm) { vm.ThrowRangeError(ScriptError(2006, vm)); }

// A child argument: null raises TypeError 2007, another class TypeError 1034 (both null).
instance::DisplayObject* ChildArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, unsigned i)
{
    bool refused = false;
    instance::DisplayObject* child = i < argc ? DisplayArgument(vm, argv[i], &refused) : nullptr;
    if (!child && !refused) ThrowNull(vm);
    return child;
}

// The player child of a child argument (bound first), as a player display object.
Wqo::DisplayObject* PlayerChild(instance::DisplayObject* child)
{
    DisplayObjectBase* d = child ? child->CreateStageObject() : nullptr;
    return static_cast<Wqo::DisplayObject*>(d);
}

void NumChildrenGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DOC_THIS;
    ORV_DOC_STAGE;
    result.SetInt32(int32_t(count));
}

template <uint32_t Bit> void FlagGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DOC_THIS;
    result.SetBool(!c->HasInputFlag(Bit));
}
void MouseChildrenSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    ORV_DOC_THIS;
    c->SetInputFlag(IOFlag_MouseChildrenDisabled, !value);
}
void TabChildrenSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    ORV_DOC_THIS;
    c->SetInputFlag(IOFlag_TabChildrenDisabled, !value);
    DispatchChangeEvent(vm, *self, "tabChildrenChange");
}

// A snapshot of the static text the container holds; null when none can be made.
void TextSnapshotGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DOC_THIS;
    ScriptPtr<ScriptObject> made;
    if (vm.ConstructBuiltinObject(made, "flash.text.TextSnapshot", 0, nullptr) && made) {
        FillTextSnapshot(made.Get(), c);
        result = ScriptValue(made.Get());
    } else {
        result.SetNull();
    }
}

void AddChild(ORV_EVENT_THUNK_ARGS)
{
    instance::DisplayObject* child = ChildArgument(vm, argc, argv, 0);
    if (!child) return;
    ORV_DOC_THIS;
    if (child == self) {
        vm.ThrowArgumentError(ScriptError(2024, vm));
        return;
    }
    Wqo::DisplayObject* d = PlayerChild(child);
    if (!d) return;
    // The main timeline is the stage's child already, in a place of its own.
    if (d != StageTimeline(vm, c)) peer->AddChild(d);
    if (!vm.IsExceptionPending()) result = ScriptValue(child);
}

void AddChildAt(ORV_EVENT_THUNK_ARGS)
{
    instance::DisplayObject* child = ChildArgument(vm, argc, argv, 0);
    if (!child) return;
    int32_t index = 0;
    if (!argv[1].ToInt32(index)) return;
    ORV_DOC_THIS;
    if (child == self) {
        vm.ThrowArgumentError(ScriptError(2024, vm));
        return;
    }
    ORV_DOC_STAGE;
    if (index < 0 || size_t(index) > count) return ThrowRange(vm);
    Wqo::DisplayObject* d = PlayerChild(child);
    if (!d) return;
    if (d != timeline) peer->AddChildAt(d, std::max(size_t(index), first) - first);
    if (!vm.IsExceptionPending()) result = ScriptValue(child);
}

// Whether d is a child of c; ArgumentError 2025 when it is not, as authors catch it from the
// calls that name a child.
bool RequireChild(ScriptVM& vm, const DisplayObjContainer* c, const DisplayObjectBase* d)
{
    if (d && c->GetDisplayList().Find(static_cast<const Wqo::DisplayObject*>(d)) >= 0) return true;
    if (d && d == StageTimeline(vm, c)) return true;
    vm.ThrowArgumentError(ScriptError(2025, vm));
    return false;
}

void RemoveChild(ORV_EVENT_THUNK_ARGS)
{
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined() || !argv[0].IsObjectKind()) return ThrowNull(vm);
    ORV_DOC_THIS;
    auto* child = dynamic_cast<instance::DisplayObject*>(static_cast<ScriptObject*>(argv[0].GetObject()));
    const uint32_t type = child ? child->GetTypeNumber() : 0;
    const ScriptTraits* traits = child ? child->GetTraits() : nullptr;
    if (!child || !traits || traits->IsClassTraits() || type < instance::DisplayObject::Type_DisplayObject ||
        type > instance::DisplayObject::Type_Loader) {
        result.SetUndefined();
        return;
    }
    ScriptValue keep = argv[0];
    DisplayObjectBase* d = child->GetDisplayObject();
    if (!RequireChild(vm, c, d)) return;
    if (d != StageTimeline(vm, c)) peer->RemoveChild(static_cast<Wqo::DisplayObject*>(d));
    if (!vm.IsExceptionPending()) result = keep;
}

void RemoveChildAt(ORV_EVENT_THUNK_ARGS)
{
    int32_t index = 0;
    if (!argv[0].ToInt32(index)) return;
    ORV_DOC_THIS;
    ORV_DOC_STAGE;
    if (index < 0 || size_t(index) >= count) return ThrowRange(vm);
    if (size_t(index) < first) {
        if (ScriptObject* object = EnsureScriptObject(timeline)) result = ScriptValue(object);
        return;
    }
    ScriptDisplayObject* childPeer = ScriptDisplayObject::Of(c->GetDisplayList().GetAt(size_t(index) - first));
    ScriptPtr<ScriptObject> object(childPeer ? childPeer->GetScriptObject() : nullptr);
    peer->RemoveChildAt(size_t(index) - first);
    if (vm.IsExceptionPending()) return;
    if (object) result = ScriptValue(object.Get());
    else result.SetNull();
}

void RemoveChildren(ORV_EVENT_THUNK_ARGS)
{
    int32_t begin = 0, end = 0x7FFFFFFF;
    if (argc > 0 && !argv[0].ToInt32(begin)) return;
    if (argc > 1 && !argv[1].ToInt32(end)) return;
    ORV_DOC_THIS;
    ORV_DOC_STAGE;
    if (begin < 0 || size_t(begin) >= count || end < 0) return ThrowRange(vm);
    const size_t at = std::max(size_t(begin), first) - first;
    for (int64_t i = std::max<int64_t>(begin, int64_t(first)); i < end && i < int64_t(count); ++i) {
        if (at >= c->GetDisplayList().GetCount()) break;
        peer->RemoveChildAt(at);
        if (vm.IsExceptionPending()) return;
    }
    ReportNotImplemented(vm, "instance::DisplayObjectContainer::removeChildren");
}

void GetChildAt(ORV_EVENT_THUNK_ARGS)
{
    int32_t index = 0;
    if (!argv[0].ToInt32(index)) return;
    ORV_DOC_THIS;
    ORV_DOC_STAGE;
    if (index < 0 || size_t(index) >= count) return ThrowRange(vm);
    ScriptObject* object =
        size_t(index) < first ? EnsureScriptObject(timeline) : peer->GetChildScriptObject(size_t(index) - first);
    if (object) result = ScriptValue(object);
    else result.SetNull();
}

void GetChildByName(ORV_EVENT_THUNK_ARGS)
{
    ASString name(vm.GetStringManager());
    if (!argv[0].IsNull() && !argv[0].ToString(name)) return;
    ORV_DOC_THIS;
    result.SetNull();
    if (name.GetSize() == 0) return;
    if (DisplayObjContainer* timeline = StageTimeline(vm, c)) {
        const ASString& timelineName = timeline->GetName();
        if (timelineName.GetSize() == name.GetSize() && std::memcmp(timelineName.ToCStr(), name.ToCStr(), name.GetSize()) == 0) {
            if (ScriptObject* object = EnsureScriptObject(timeline)) result = ScriptValue(object);
            return;
        }
    }
    const DisplayList& list = c->GetDisplayList();
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const ASString& childName = list.GetAt(i)->GetName();
        if (!list.GetAt(i)->GetScriptPeer() || childName.GetSize() != name.GetSize() ||
            std::memcmp(childName.ToCStr(), name.ToCStr(), name.GetSize()) != 0)
            continue;
        if (ScriptObject* object = peer->GetChildScriptObject(i)) result = ScriptValue(object);
        return;
    }
}

void GetChildIndex(ORV_EVENT_THUNK_ARGS)
{
    instance::DisplayObject* child = ChildArgument(vm, argc, argv, 0);
    if (!child) return;
    ORV_DOC_THIS;
    ORV_DOC_STAGE;
    (void)count;
    if (timeline && child->GetDisplayObject() == timeline) {
        result.SetInt32(0);
        return;
    }
    const intptr_t at = c->GetDisplayList().Find(static_cast<Wqo::DisplayObject*>(child->GetDisplayObject()));
    if (at < 0) {
        vm.ThrowArgumentError(ScriptError(2025, vm));
        return;
    }
    result.SetInt32(int32_t(size_t(at) + first));
}

void SetChildIndex(ORV_EVENT_THUNK_ARGS)
{
    instance::DisplayObject* child = ChildArgument(vm, argc, argv, 0);
    if (!child) return;
    int32_t index = 0;
    if (!argv[1].ToInt32(index)) return;
    ORV_DOC_THIS;
    ORV_DOC_STAGE;
    if (index < 0 || size_t(index) >= count) return ThrowRange(vm);
    DisplayObjectBase* d = child->GetDisplayObject();
    if (!RequireChild(vm, c, d) || d == timeline) return;
    peer->SetChildIndex(static_cast<Wqo::DisplayObject*>(d), std::max(size_t(index), first) - first);
}

void SwapChildren(ORV_EVENT_THUNK_ARGS)
{
    instance::DisplayObject* a = ChildArgument(vm, argc, argv, 0);
    if (!a) return;
    instance::DisplayObject* b = ChildArgument(vm, argc, argv, 1);
    if (!b) return;
    ORV_DOC_THIS;
    DisplayObjectBase* da = a->GetDisplayObject();
    DisplayObjectBase* db = b->GetDisplayObject();
    if (!RequireChild(vm, c, da) || !RequireChild(vm, c, db)) return;
    if (const DisplayObjContainer* timeline = StageTimeline(vm, c); da == timeline || db == timeline) return;
    peer->SwapChildren(static_cast<Wqo::DisplayObject*>(da), static_cast<Wqo::DisplayObject*>(db));
}

void SwapChildrenAt(ORV_EVENT_THUNK_ARGS)
{
    int32_t i = 0, j = 0;
    if (!argv[0].ToInt32(i) || !argv[1].ToInt32(j)) return;
    ORV_DOC_THIS;
    ORV_DOC_STAGE;
    if (i < 0 || j < 0 || size_t(i) >= count || size_t(j) >= count) return ThrowRange(vm);
    if (size_t(i) < first || size_t(j) < first) return;
    peer->SwapChildrenAt(size_t(i) - first, size_t(j) - first);
}

void Contains(ORV_EVENT_THUNK_ARGS)
{
    instance::DisplayObject* child = ChildArgument(vm, argc, argv, 0);
    if (!child) return;
    ORV_DOC_THIS;
    DisplayObjectBase* d = child->GetDisplayObject();
    const DisplayObjContainer* timeline = StageTimeline(vm, c);
    result.SetBool(d && (c->Contains(d) || (timeline && timeline->Contains(d))));
}

void GetObjectsUnderPoint(ORV_EVENT_THUNK_ARGS)
{
    // A null point is a null argument here as for the other members.
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined()) return ThrowNull(vm);
    auto* point = GeomArgument<instance::Point>(vm, argc, argv, 0);
    if (!point) return;
    ORV_DOC_THIS;
    Render::Matrix2x4 world, inverse;
    c->GetWorldMatrix(&world);
    inverse.SetInverse(world);
    float x = 0, y = 0;
    inverse.TransformPoint(float(point->X * 20.0), float(point->Y * 20.0), &x, &y);
    // A drawing's shape built to test it may find no room in the memory budget.
    const BudgetWatch watch(vm);
    std::vector<DisplayObjectBase*> hits;
    CollectObjectsUnderPoint(*c, x, y, hits);
    // The stage's bottom child, the main timeline, is kept outside its list.
    if (const DisplayObjContainer* timeline = StageTimeline(vm, c); timeline && timeline->GetScriptPeer()) {
        std::vector<DisplayObjectBase*> below;
        float tx = 0, ty = 0;
        timeline->ParentToLocal(x, y, &tx, &ty);
        CollectObjectsUnderPoint(*timeline, tx, ty, below, true);
        hits.insert(hits.begin(), below.begin(), below.end());
    }
    if (watch.ThrowIfRefused()) return;
    std::vector<Ptr<DisplayObjectBase>> held(hits.begin(), hits.end());
    ScriptObject* made = vm.MakeArray();
    if (!made) return;
    result.PickObject(made);
    auto* array = static_cast<instance::Array*>(made);
    for (const Ptr<DisplayObjectBase>& hit : held) {
        ScriptDisplayObject* hitPeer = ScriptDisplayObject::Of(hit.Get());
        if (!hitPeer) continue;
        hitPeer->CreateAndConstruct(true);
        if (ScriptObject* object = hitPeer->GetScriptObject()) array->Append(ScriptValue(object));
    }
}

void AreInaccessibleObjectsUnderPoint(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, "DisplayObjectContainer::areInaccessibleObjectsUnderPoint");
    result.SetBool(false);
}

constexpr MethodThunkEntry Methods[] = {
    {FlagGet<IOFlag_MouseChildrenDisabled>, nullptr, "mouseChildren", nullptr, RowGetter},
    {MouseChildrenSet, nullptr, "mouseChildren", nullptr, RowSetter},
    {NumChildrenGet, nullptr, "numChildren", nullptr, RowGetter},
    {FlagGet<IOFlag_TabChildrenDisabled>, nullptr, "tabChildren", nullptr, RowGetter},
    {TabChildrenSet, nullptr, "tabChildren", nullptr, RowSetter},
    {TextSnapshotGet, nullptr, "textSnapshot", nullptr, RowGetter},
    {AddChild, nullptr, "addChild", nullptr, RowMethod(1, 1)},
    {AddChildAt, nullptr, "addChildAt", nullptr, RowMethod(2, 2)},
    {AreInaccessibleObjectsUnderPoint, nullptr, "areInaccessibleObjectsUnderPoint", nullptr, RowMethod(1, 1)},
    {Contains, nullptr, "contains", nullptr, RowMethod(1, 1)},
    {GetChildAt, nullptr, "getChildAt", nullptr, RowMethod(1, 1)},
    {GetChildByName, nullptr, "getChildByName", nullptr, RowMethod(1, 1)},
    {GetChildIndex, nullptr, "getChildIndex", nullptr, RowMethod(1, 1)},
    {GetObjectsUnderPoint, nullptr, "getObjectsUnderPoint", nullptr, RowMethod(1, 1)},
    {RemoveChild, nullptr, "removeChild", nullptr, RowMethod(0, 63)},
    {RemoveChildAt, nullptr, "removeChildAt", nullptr, RowMethod(1, 1)},
    {RemoveChildren, nullptr, "removeChildren", nullptr, RowMethod(0, 2)},
    {SetChildIndex, nullptr, "setChildIndex", nullptr, RowMethod(2, 2)},
    {SwapChildren, nullptr, "swapChildren", nullptr, RowMethod(2, 2)},
    {SwapChildrenAt, nullptr, "swapChildrenAt", nullptr, RowMethod(2, 2)},
};

} // namespace DisplayObjectContainerMembers

const ClassTypeDesc DisplayObjectContainerClass::TypeDesc{SealedClass, "DisplayObjectContainer", "flash.display",
                                                          &InteractiveObjectClass::TypeDesc,
                                                          ClassTypeDesc::NoInterfaces};
ORV_DISPLAY_REGISTRATION(DisplayObjectContainerClass, instance::DisplayObjectContainer,
                         instance::DisplayObject::Type_Container, DisplayObjectContainerMembers::Methods);

} // namespace Vantorium::Wqo
