#include "ui/script/classes/flash/display/DisplayObject.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/DisplayObject.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/BudgetWatch.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ErrorClass.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"
#include "ui/script/classes/flash/geom/Point.h"
#include "ui/script/classes/flash/geom/Rectangle.h"
#include "ui/script/classes/flash/geom/Transform.h"
#include "ui/script/classes/flash/geom/Vector3D.h"
#include "ui/script/classes/flash/filters/DisplayObjectFilters.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

namespace Vantorium::Wqo {

namespace DisplayObjectSupport {

// The player object a peer is binding while it constructs the instance; one movie runs on one
// thread, so the slot is the thread's.
thread_local ScriptVM* tPendingVM = nullptr;
thread_local DisplayObjectBase* tPendingDisplay = nullptr;

// The deferred release of a player object: released when the collection that freed its script
// object has ended.
class DisplayRelease : public ScriptDeferredRelease {
public:
    explicit DisplayRelease(DisplayObjectBase* display) : ScriptDeferredRelease(nullptr), Display(display) {}
    Ptr<DisplayObjectBase> Display;
};

} // namespace DisplayObjectSupport

using namespace DisplayObjectSupport;

namespace instance {

DisplayObject::DisplayObject(ScriptCycleCollector* collector, ScriptTraits* traits) : EventDispatcher(collector, traits)
{
    if (tPendingDisplay && tPendingVM == collector->GetVM()) {
        pDispObj = tPendingDisplay;
        tPendingDisplay = nullptr;
        tPendingVM = nullptr;
    }
}

DisplayObject::~DisplayObject()
{
    if (!pDispObj) return;
    if (ScriptDisplayObject* peer = GetPeer())
        if (peer->GetScriptObject() == this || !peer->GetScriptObject()) peer->ReleaseScriptObject();
    ScriptCycleCollector* collector = GetCollector();
    // No player object is let go in the middle of a collection: its release could reach script
    // objects the collection is freeing.
    if (collector && (collector->GetFlags() & ScriptCycleCollector::Flag_InCollect))
        if (auto* record = new DisplayRelease(pDispObj.Get())) collector->DeferRelease(record);
    pDispObj = nullptr;
}

void DisplayObject::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    EventDispatcher::ForEachChild(collector, visitor);
    if (LoaderInfo) visitor(collector, reinterpret_cast<ScriptCollectable**>(LoaderInfo.GetWordAddress()));
}

void DisplayObject::SetPendingBinding(ScriptVM& vm, DisplayObjectBase* display)
{
    tPendingVM = display ? &vm : nullptr;
    tPendingDisplay = display;
}

ScriptDisplayObject* DisplayObject::GetPeer() const { return ScriptDisplayObject::Of(pDispObj.Get()); }

uint32_t DisplayObject::GetTypeNumber() const
{
    const ScriptTraits* traits = GetTraits();
    return traits ? traits->GetTypeNumber() : 0;
}

void DisplayObject::InitInstance(unsigned, const ScriptValue*)
{
    if (Initialized) return;
    Initialized = true;
    const bool player = pDispObj.Get() != nullptr;
    // A player object the memory budget has no room for is a MemoryError, not a refused class.
    BudgetWatch watch(GetVM());
    if (!player && !CreateStageObject()) {
        ScriptVM& vm = GetVM();
        if (!watch.ThrowIfRefused() && !vm.IsExceptionPending()) vm.ThrowArgumentError(ScriptError(2012, vm));
        return;
    }
    OnBound(player);
}

void DisplayObject::Bind(DisplayObjectBase* display, bool player)
{
    pDispObj = display;
    // An object made by script is named as an unnamed timeline object is: "instanceN".
    if (display && !player) static_cast<Wqo::DisplayObject*>(display)->SetGeneratedName();
    ScriptDisplayObject* peer = GetPeer();
    if (!peer || player) return;
    peer->SetScriptObjectWeak(this);
    if (ScriptTraits* traits = GetTraits(); traits && traits->GetAppDomain()) peer->SetAppDomain(traits->GetAppDomain());
}

DisplayObjectBase* DisplayObject::MakePlayerObject(uint32_t builtinId)
{
    ScriptVM& vm = GetVM();
    ScriptMovieRoot* root = vm.GetMovieRoot();
    MovieImpl* movie = root ? root->GetMovie() : nullptr;
    if (!movie) return nullptr;
    MovieDefImpl* def = movie->GetMovieDef();
    if (!def) return nullptr;
    Ptr<CharacterDef> character = Ptr<CharacterDef>::Adopt(def->GetCharacterDef(builtinId));
    uint32_t id = builtinId;
    // The class or its nearest script ancestor bound to a character wins over the built-in one;
    // a binding to a character of another kind (or to an image) is not this class's object.
    ClassResource bound;
    if (FindClassResource(vm, GetTraits(), true, bound) &&
        Resource::IsCharacterType(bound.pResource->GetResourceTypeCode())) {
        auto* found = static_cast<CharacterDef*>(bound.pResource.Get());
        if (character && found->GetType() == character->GetType()) {
            character = found;
            id = bound.Id;
            def = bound.pDef;
        }
    }
    if (!character) return nullptr;
    Ptr<Wqo::DisplayObject> object =
        Ptr<Wqo::DisplayObject>::Adopt(DisplayObjContainer::MakeCharacterObject(movie, def, nullptr, id, character.Get()));
    if (!object) return nullptr;
    Bind(object.Get(), false);
    return pDispObj.Get();
}

} // namespace instance

namespace {

// The resource a class name stands for in one definition: its SymbolClass entry, else its export.
bool FindInDef(MovieDefImpl* def, const String& name, ClassResource& out)
{
    const MovieDataDef::LoadTaskData& data = def->GetDataDef()->GetLoadData();
    uint32_t id = 0;
    if (!(data.FindSymbolClassId(name, &id) && id != 0) && !data.GetExportId(name, &id)) return false;
    Ptr<Resource> found = Ptr<Resource>::Adopt(def->GetResource(id));
    if (!found) return false;
    out.pResource = found;
    out.pDef = def;
    out.Id = id;
    return true;
}

} // namespace

DisplayObjContainer* StageTimeline(ScriptVM& vm, const DisplayObjectBase* d)
{
    ScriptMovieRoot* root = vm.GetMovieRoot();
    if (!d || !root || root->PeekStageObject() != d || !d->GetMovieImpl()) return nullptr;
    DisplayObjContainer* timeline = d->GetMovieImpl()->GetLevelMovie(0);
    return timeline != d ? timeline : nullptr;
}

Render::RectF LocalShownBounds(ScriptVM& vm, const DisplayObjectBase* d, bool strokes)
{
    Render::RectF b = d->GetShownBounds(Render::Matrix2x4(), strokes);
    const DisplayObjContainer* timeline = StageTimeline(vm, d);
    if (!timeline) return b;
    // The timeline hangs under no parent: its world matrix against the stage's.
    Render::Matrix2x4 world, stageWorld, inverse, m;
    timeline->GetWorldMatrix(&world);
    d->GetWorldMatrix(&stageWorld);
    inverse.SetInverse(stageWorld);
    Render::Matrix2x4::SetProduct(&m, inverse, world);
    const Render::RectF t = timeline->GetShownBounds(m, strokes);
    const auto none = [](const Render::RectF& r) { return r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0; };
    if (none(b)) return t;
    if (!none(t)) b.Union(t);
    return b;
}

bool FindClassResource(ScriptVM& vm, const ScriptTraits* traits, bool ancestors, ClassResource& out)
{
    ScriptMovieRoot* root = vm.GetMovieRoot();
    MovieImpl* movie = root ? root->GetMovie() : nullptr;
    MovieDefImpl* main = movie ? movie->GetMovieDef() : nullptr;
    if (!main) return false;
    for (const ScriptTraits* t = traits; t && (t->GetFlags() & ScriptTraits::Flag_ScriptDefined); t = t->GetParent()) {
        ASString qualified(vm.GetStringManager());
        t->GetQualifiedName(qualified, true);
        const String name(qualified.ToCStr(), qualified.GetSize());
        if (FindInDef(main, name, out)) return true;
        for (size_t i = 0; i < movie->GetBoundMovieDefCount(); ++i) {
            MovieDefImpl* other = movie->GetBoundMovieDef(i);
            if (other && other != main && FindInDef(other, name, out)) return true;
        }
        if (!ancestors) break;
    }
    return false;
}

instance::DisplayObject* DisplayArgument(ScriptVM& vm, const ScriptValue& value, bool* refused)
{
    if (refused) *refused = false;
    if (value.IsNull() || value.IsUndefined()) return nullptr;
    if (value.IsObjectKind() && value.GetObject())
        if (auto* d = dynamic_cast<instance::DisplayObject*>(static_cast<ScriptObject*>(value.GetObject())))
            if (d->GetTypeNumber() >= instance::DisplayObject::Type_DisplayObject &&
                d->GetTypeNumber() <= instance::DisplayObject::Type_Loader)
                return d;
    if (refused) *refused = true;
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

ScriptObject* EnsureScriptObject(DisplayObjectBase* display)
{
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(display);
    if (!peer) return nullptr;
    peer->CreateAndConstruct(true);
    return peer->GetScriptObject();
}

namespace DisplayObjectMembers {

using instance::DisplayObject;

#define ORV_DO_THIS                                                                                                    \
    DisplayObject* self = NativeThis<DisplayObject>(vm, thisValue);                                                    \
    if (!self) return;                                                                                                 \
    DisplayObjectBase* d = self->GetDisplayObject();                                                                   \
    if (!d) return

double NumberArg(unsigned argc, const ScriptValue* argv, bool& ok)
{
    double value = 0;
    ok = argc > 0 && argv[0].ToNumber(value);
    return value;
}

// ---- geometry ----

// Script units are twips divided by 20 (a division, so 66 twips read 3.3 exactly).
constexpr double kTwips = 20.0;

// How a number crosses to the player: as it is, percent for factors, twips for z.
enum Unit { Unit_Same, Unit_Percent, Unit_Twips };

double ToScript(double value, Unit unit)
{
    switch (unit) {
    case Unit_Percent: return value / 100;
    case Unit_Twips: return value / kTwips;
    default: return value;
    }
}
double ToPlayer(double value, Unit unit)
{
    switch (unit) {
    case Unit_Percent: return value * 100;
    case Unit_Twips: return value * 20;
    default: return value;
    }
}

template <auto Getter, Unit U> void NumGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    result.SetNumber(ToScript((d->*Getter)(), U));
}
template <auto Setter, Unit U> void NumSet(ORV_EVENT_THUNK_ARGS)
{
    bool ok = false;
    const double value = NumberArg(argc, argv, ok);
    if (!ok) return;
    ORV_DO_THIS;
    (d->*Setter)(ToPlayer(value, U));
}

void VisibleGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    result.SetBool(d->GetVisible());
}
void VisibleSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argc > 0 && argv[0].ToBoolean();
    ORV_DO_THIS;
    d->SetVisible(value);
}

// The mouse position of the first pointer in the object's space, whole twips, in pixels.
void MouseGet(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, bool wantY)
{
    ORV_DO_THIS;
    MovieImpl* movie = d->GetMovieImpl();
    if (!movie) return;
    const MovieImpl::MouseState& mouse = movie->GetMouseState(0);
    float x = 0, y = 0;
    d->GlobalToLocal(mouse.X, mouse.Y, &x, &y);
    result.SetNumber(std::floor(double(wantY ? y : x) + 0.5) / kTwips);
}
void MouseXGet(ORV_EVENT_THUNK_ARGS) { MouseGet(vm, thisValue, result, false); }
void MouseYGet(ORV_EVENT_THUNK_ARGS) { MouseGet(vm, thisValue, result, true); }

// ---- blend mode ----

constexpr const char* BlendNames[] = {"normal", "normal",     "layer",  "multiply", "screen",
                                      "lighten", "darken",    "difference", "add", "subtract",
                                      "invert", "alpha",      "erase",  "overlay",  "hardlight"};

uint8_t ParseBlendMode(const ASString& text)
{
    static constexpr struct {
        const char* Name;
        uint8_t Code;
    } Order[] = {{"normal", 1},  {"add", 8},     {"alpha", 11},     {"multiply", 3}, {"subtract", 9},
                 {"layer", 2},   {"screen", 4},  {"lighten", 5},    {"darken", 6},   {"difference", 7},
                 {"invert", 10}, {"erase", 12},  {"overlay", 13},   {"hardlight", 14}};
    for (const auto& row : Order)
        if (std::strlen(row.Name) == text.GetSize() && std::memcmp(row.Name, text.ToCStr(), text.GetSize()) == 0)
            return row.Code;
    return 0;
}

void BlendModeGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    const uint8_t code = d->GetBlendMode();
    ASString text(vm.GetStringManager());
    text = code < std::size(BlendNames) ? BlendNames[code] : "";
    result = ScriptValue(text);
}
void BlendModeSet(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (argc > 0 && !argv[0].IsNull() && !argv[0].ToString(text)) return;
    ORV_DO_THIS;
    d->SetBlendMode(ParseBlendMode(text));
}

void CacheAsBitmapGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    result.SetBool(d->GetFilters() != nullptr);
}
void CacheAsBitmapSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argc > 0 && argv[0].ToBoolean();
    ORV_DO_THIS;
    d->SetCacheAsBitmap(value);
}

// ---- name, parent, root, stage, mask ----

void NameGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    const ASString& name = static_cast<Wqo::DisplayObject*>(d)->GetName();
    if (name.GetSize() == 0 && d->HasStateFlag(DOState_Unnamed)) result = ScriptValue(NullString(vm));
    else {
        // The name lives in the movie's string pool; script compares strings by their node in
        // its own pool, so the name is handed over as one of those.
        ASString text(vm.GetStringManager());
        text.AssignNode(vm.GetStringManager().CreateStringNode(name.ToCStr(), name.GetSize()));
        result = ScriptValue(text);
    }
}
void NameSet(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (argc == 0 || argv[0].IsNull()) text = NullString(vm);
    else if (!argv[0].ToString(text)) return;
    ORV_DO_THIS;
    if (d->HasStateFlag(DOState_TimelinePlaced)) {
        // What authors catch here is an IllegalOperationError, not a read-only write.
        constexpr int32_t TimelineNameFixed = 2078;
        vm.ThrowErrorInternal(ScriptError(TimelineNameFixed, vm),
                              *ErrorClass::Registrations[ErrorClass::IllegalOperationError].TypeDesc);
        return;
    }
    // The player's strings live in the movie's pool.
    ASString pooled(d->GetMovieImpl()->GetStringManager().GetEmptyStringNode());
    pooled.AssignNode(d->GetMovieImpl()->GetStringManager().CreateStringNode(text.ToCStr(), text.GetSize()));
    static_cast<Wqo::DisplayObject*>(d)->SetName(pooled);
}

void SetObjectResult(ScriptValue& result, ScriptObject* object)
{
    if (object) result = ScriptValue(object);
    else result.SetNull();
}

void ParentGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    result.SetNull();
    // The main timeline lives under the stage.
    ScriptMovieRoot* root = vm.GetMovieRoot();
    if (root && root->IsUnderStage(d)) {
        SetObjectResult(result, EnsureScriptObject(root->GetStageObject()));
        return;
    }
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(d->GetParent());
    auto* parent = peer ? dynamic_cast<DisplayObject*>(peer->GetScriptObject()) : nullptr;
    if (parent && parent->GetTypeNumber() >= DisplayObject::Type_Container) result = ScriptValue(parent);
}

// The nearest object, this one or an ancestor, that is a movie's root: it has a LoaderInfo, or
// it is a level's root timeline.
DisplayObjectBase* FindRootOwner(DisplayObjectBase* d)
{
    for (DisplayObjectBase* p = d; p; p = p->GetParent()) {
        ScriptDisplayObject* peer = ScriptDisplayObject::Of(p);
        auto* object = peer ? dynamic_cast<DisplayObject*>(peer->GetScriptObject()) : nullptr;
        if (object && object->GetLoaderInfo()) return p;
        if (p->IsContainer() && static_cast<DisplayObjContainer*>(p)->HasInputFlag(IOFlag_RootTimeline)) return p;
    }
    return nullptr;
}

void LoaderInfoGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    DisplayObjectBase* owner = FindRootOwner(d);
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(owner);
    auto* object = peer ? dynamic_cast<DisplayObject*>(peer->GetScriptObject()) : nullptr;
    ScriptObject* info = object ? object->GetLoaderInfo() : nullptr;
    if (info) result = ScriptValue(info);
    else result.SetNull();
}

void RootGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    SetObjectResult(result, EnsureScriptObject(FindRootOwner(d)));
}

void StageGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    ScriptDisplayObject* peer = self->GetPeer();
    ScriptMovieRoot* root = vm.GetMovieRoot();
    SetObjectResult(result, peer && root && peer->IsOnStage() ? EnsureScriptObject(root->GetStageObject()) : nullptr);
}

void MaskGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(d->GetMask());
    SetObjectResult(result, peer ? peer->GetScriptObject() : nullptr);
}
void MaskSet(ORV_EVENT_THUNK_ARGS)
{
    bool refused = false;
    DisplayObject* mask = argc > 0 ? DisplayArgument(vm, argv[0], &refused) : nullptr;
    if (refused) return;
    ORV_DO_THIS;
    DisplayObjectBase* m = mask ? mask->CreateStageObject() : nullptr;
    // An object cannot mask itself.
    if (m == d) return;
    d->SetMask(m);
}

// ---- rectangles ----

void MakeRectangle(ScriptVM& vm, double x, double y, double w, double h, ScriptValue& result)
{
    ConstructWithNumbers(vm, RectangleClass::QualifiedName, {x, y, w, h}, result);
}

// A Rectangle argument: null (and undefined) gives null without an error; another class raises
// TypeError 1034 (refused set).
instance::Rectangle* RectangleArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, bool& refused)
{
    refused = false;
    if (argc == 0 || argv[0].IsNull() || argv[0].IsUndefined()) return nullptr;
    auto* r = GeomArgument<instance::Rectangle>(vm, argc, argv, 0);
    refused = r == nullptr;
    return r;
}

void ScrollRectGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    const Render::RectF* r = d->GetScrollRect();
    if (!r) return result.SetNull();
    MakeRectangle(vm, double(r->x1) / kTwips, double(r->y1) / kTwips, (double(r->x2) - double(r->x1)) / kTwips,
                  (double(r->y2) - double(r->y1)) / kTwips, result);
}
void ScrollRectSet(ORV_EVENT_THUNK_ARGS)
{
    bool refused = false;
    instance::Rectangle* r = RectangleArgument(vm, argc, argv, refused);
    if (refused) return;
    ORV_DO_THIS;
    if (!r) {
        d->SetScrollRect(nullptr);
        return;
    }
    const Render::RectF rect{float(r->X * kTwips), float(r->Y * kTwips), float(r->Width * kTwips + r->X * kTwips),
                             float(r->Height * kTwips + r->Y * kTwips)};
    d->SetScrollRect(&rect);
}

void Scale9GridGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    const Render::RectF g = d->GetScale9Grid();
    if (g.x1 >= g.x2 || g.y1 >= g.y2) return result.SetNull();
    const float t = 0.05f;
    MakeRectangle(vm, double(g.x1 * t), double(g.y1 * t), double((g.x2 - g.x1) * t), double((g.y2 - g.y1) * t), result);
}
void Scale9GridSet(ORV_EVENT_THUNK_ARGS)
{
    bool refused = false;
    instance::Rectangle* r = RectangleArgument(vm, argc, argv, refused);
    if (refused) return;
    ORV_DO_THIS;
    Render::RectF grid;
    if (r) {
        grid.x1 = float(r->X) * 20.0f;
        grid.y1 = float(r->Y) * 20.0f;
        grid.x2 = float(r->Width) * 20.0f + grid.x1;
        grid.y2 = float(r->Height) * 20.0f + grid.y1;
    }
    d->SetScale9Grid(grid);
}

// ---- transform ----

void TransformGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_DO_THIS;
    ScriptPtr<ScriptObject> made;
    if (!vm.ConstructBuiltinObject(made, TransformClass::QualifiedName, 0, nullptr) || !made) return result.SetNull();
    if (auto* t = dynamic_cast<instance::Transform*>(made.Get())) t->Link.Reset(d);
    result = ScriptValue(made.Get());
}
void TransformSet(ORV_EVENT_THUNK_ARGS)
{
    auto* t = GeomArgument<instance::Transform>(vm, argc, argv, 0);
    if (!t) return;
    ORV_DO_THIS;
    DisplayObjectBase* source = t->Link.Get();
    if (!source || source == d) return;
    d->SetCxform(source->GetCxform());
    if (d->Has3DMatrix()) d->SetMatrix3D(source->GetMatrix3D());
    else d->SetMatrix(source->GetMatrix());
    if (source->HasPerspective()) {
        d->SetFieldOfView(source->GetFieldOfView());
        d->SetFocalLength(source->GetFocalLength());
        float x = 0, y = 0;
        source->GetProjectionCenter(&x, &y);
        d->SetProjectionCenter(x, y);
    }
    d->SetDirty(false);
}

// ---- not carried out ----

void AccessibilityPropertiesGet(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, "instance::DisplayObject::accessibilityPropertiesGet");
    result.SetNull();
}
void AccessibilityPropertiesSet(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, "instance::DisplayObject::accessibilityPropertiesSet");
}
void OpaqueBackgroundGet(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, "DisplayObject::opaqueBackgroundGet");
    result.SetNull();
}
void OpaqueBackgroundSet(ORV_EVENT_THUNK_ARGS)
{
    if (argc > 0 && !argv[0].IsNull() && !argv[0].IsUndefined())
        ReportNotImplemented(vm, "DisplayObject::opaqueBackgroundSet");
}

// ---- coordinate spaces, bounds and hit tests ----

// The point's fields; TypeError 1009 for null, 1034 for another class.
template <class T> T* PointArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv)
{
    return GeomArgument<T>(vm, argc, argv, 0);
}

Render::Matrix2x4 WorldMatrix(const DisplayObjectBase* d)
{
    Render::Matrix2x4 m;
    d->GetWorldMatrix(&m);
    return m;
}

template <bool Strokes> void BoundsOf(ORV_EVENT_THUNK_ARGS)
{
    bool refused = false;
    DisplayObject* space = argc > 0 ? DisplayArgument(vm, argv[0], &refused) : nullptr;
    if (refused) return;
    ORV_DO_THIS;
    Render::Matrix2x4 m;
    DisplayObjectBase* target = space ? space->CreateStageObject() : nullptr;
    if (target && target != d) {
        Render::Matrix2x4 inverse;
        inverse.SetInverse(WorldMatrix(target));
        Render::Matrix2x4::SetProduct(&m, inverse, WorldMatrix(d));
    }
    const Render::RectF local = LocalShownBounds(vm, d, Strokes);
    Render::RectF b;
    m.TransformBounds(&b, local);
    // The player keeps bounds in whole twips: a quarter turn gives 50, not 50.00000000000001.
    b = DisplayObjectBase::WholeTwips(b);
    MakeRectangle(vm, double(b.x1) / kTwips, double(b.y1) / kTwips, (double(b.x2) - double(b.x1)) / kTwips,
                  (double(b.y2) - double(b.y1)) / kTwips, result);
}

void GlobalToLocal(ORV_EVENT_THUNK_ARGS)
{
    auto* p = PointArgument<instance::Point>(vm, argc, argv);
    if (!p) return;
    ORV_DO_THIS;
    float x = 0, y = 0;
    d->GlobalToLocal(float(p->X * kTwips), float(p->Y * kTwips), &x, &y);
    ConstructWithNumbers(vm, PointClass::QualifiedName, {double(x) / kTwips, double(y) / kTwips}, result);
}
void GlobalToLocal3D(ORV_EVENT_THUNK_ARGS)
{
    auto* p = PointArgument<instance::Point>(vm, argc, argv);
    if (!p) return;
    ORV_DO_THIS;
    float x = 0, y = 0;
    d->GlobalToLocal(float(p->X * kTwips), float(p->Y * kTwips), &x, &y);
    ConstructWithNumbers(vm, Vector3DClass::QualifiedName, {double(x) / kTwips, double(y) / kTwips, 0.0}, result);
}
void LocalToGlobal(ORV_EVENT_THUNK_ARGS)
{
    auto* p = PointArgument<instance::Point>(vm, argc, argv);
    if (!p) return;
    ORV_DO_THIS;
    float x = 0, y = 0;
    d->LocalToGlobal(float(p->X * kTwips), float(p->Y * kTwips), &x, &y);
    ConstructWithNumbers(vm, PointClass::QualifiedName, {double(x) / kTwips, double(y) / kTwips}, result);
}
void Local3DToGlobal(ORV_EVENT_THUNK_ARGS)
{
    auto* p = PointArgument<instance::Vector3D>(vm, argc, argv);
    if (!p) return;
    ORV_DO_THIS;
    float x = 0, y = 0;
    // Projected with its depth in 3D; a point behind the eye has no stage position (NaN).
    d->LocalToGlobal(float(p->X * kTwips), float(p->Y * kTwips), float(p->Z * kTwips), &x, &y);
    ConstructWithNumbers(vm, PointClass::QualifiedName, {double(x) / kTwips, double(y) / kTwips}, result);
}

bool Degenerate(const Render::RectF& r) { return r.x2 == r.x1 && r.y2 == r.y1; }

void HitTestObject(ORV_EVENT_THUNK_ARGS)
{
    bool refused = false;
    DisplayObject* other = argc > 0 ? DisplayArgument(vm, argv[0], &refused) : nullptr;
    if (refused) return;
    ORV_DO_THIS;
    result.SetBool(false);
    const Render::RectF a = LocalShownBounds(vm, d, true);
    DisplayObjectBase* o = other ? other->CreateStageObject() : nullptr;
    if (Degenerate(a) || !o) return;
    const Render::RectF b = LocalShownBounds(vm, o, true);
    if (Degenerate(b)) return;
    Render::RectF sa, sb;
    WorldMatrix(d).TransformBounds(&sa, a);
    WorldMatrix(o).TransformBounds(&sb, b);
    result.SetBool(sa.y2 >= sb.y1 && sb.y2 >= sa.y1 && sb.x2 >= sa.x1 && sa.x2 >= sb.x1);
}

// Raises MemoryError 1000 as it goes when the budget refused something meanwhile.
struct RaiseRefusal {
    explicit RaiseRefusal(ScriptVM& vm) : Watch(vm) {}
    ~RaiseRefusal() { Watch.ThrowIfRefused(); }
    RaiseRefusal(const RaiseRefusal&) = delete;
    RaiseRefusal& operator=(const RaiseRefusal&) = delete;
    BudgetWatch Watch;
};

void HitTestPoint(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0;
    if (!NumberArguments(argc, argv, {&x, &y})) return;
    const bool exact = argc > 2 && argv[2].ToBoolean();
    ORV_DO_THIS;
    result.SetBool(false);
    // The shape of a drawing is built to be tested, under the memory budget.
    const RaiseRefusal refusal(vm);
    const Render::RectF local = LocalShownBounds(vm, d, true);
    if (Degenerate(local)) return;
    const float px = float(x) * 20.0f, py = float(y) * 20.0f;
    float qx = 0, qy = 0;
    if (d->Is3D()) {
        // The movie's pick ray meets the object's plane; the content answers there, bounds or shape.
        float qz = 0;
        if (d->GlobalToLocal3D(px, py, &qx, &qy, &qz)) result.SetBool(d->PointTestLocal(qx, qy, exact));
        return;
    }
    d->GlobalToLocal(px, py, &qx, &qy);
    // Children of a container with a grid are tested by their shape.
    const DisplayObjContainer* parent = d->GetParent();
    const Render::RectF parentGrid = parent ? parent->GetScale9Grid() : Render::RectF();
    if (!parentGrid.IsEmpty()) {
        result.SetBool(d->PointTestLocal(qx, qy, exact));
        return;
    }
    if (!(local.x1 <= qx && qx <= local.x2 && local.y1 <= qy && qy <= local.y2)) return;
    if (!exact || d->PointTestLocal(qx, qy, true)) {
        result.SetBool(true);
    } else if (const DisplayObjContainer* timeline = StageTimeline(vm, d)) {
        float tx = 0, ty = 0;
        timeline->GlobalToLocal(px, py, &tx, &ty);
        result.SetBool(timeline->ScrollRectContains(tx, ty) && timeline->PointTestLocal(tx, ty, true));
    }
}

constexpr MethodThunkEntry Methods[] = {
    {AccessibilityPropertiesGet, nullptr, "accessibilityProperties", nullptr, RowGetter},
    {AccessibilityPropertiesSet, nullptr, "accessibilityProperties", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetAlpha, Unit_Percent>, nullptr, "alpha", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetAlpha, Unit_Percent>, nullptr, "alpha", nullptr, RowSetter},
    {BlendModeGet, nullptr, "blendMode", nullptr, RowGetter},
    {BlendModeSet, nullptr, "blendMode", nullptr, RowSetter},
    {CacheAsBitmapGet, nullptr, "cacheAsBitmap", nullptr, RowGetter},
    {CacheAsBitmapSet, nullptr, "cacheAsBitmap", nullptr, RowSetter},
    {DisplayObjectFilters::FiltersGet, nullptr, "filters", nullptr, RowGetter},
    {DisplayObjectFilters::FiltersSet, nullptr, "filters", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetHeight, Unit_Same>, nullptr, "height", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetHeight, Unit_Same>, nullptr, "height", nullptr, RowSetter},
    {LoaderInfoGet, nullptr, "loaderInfo", nullptr, RowGetter},
    {MaskGet, nullptr, "mask", nullptr, RowGetter},
    {MaskSet, nullptr, "mask", nullptr, RowSetter},
    {MouseXGet, nullptr, "mouseX", nullptr, RowGetter},
    {MouseYGet, nullptr, "mouseY", nullptr, RowGetter},
    {NameGet, nullptr, "name", nullptr, RowGetter},
    {NameSet, nullptr, "name", nullptr, RowSetter},
    {OpaqueBackgroundGet, nullptr, "opaqueBackground", nullptr, RowGetter},
    {OpaqueBackgroundSet, nullptr, "opaqueBackground", nullptr, RowSetter},
    {ParentGet, nullptr, "parent", nullptr, RowGetter},
    {RootGet, nullptr, "root", nullptr, RowGetter},
    {NumGet<&DisplayObjectBase::GetRotation, Unit_Same>, nullptr, "rotation", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetRotation, Unit_Same>, nullptr, "rotation", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetXRotation, Unit_Same>, nullptr, "rotationX", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetXRotation, Unit_Same>, nullptr, "rotationX", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetYRotation, Unit_Same>, nullptr, "rotationY", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetYRotation, Unit_Same>, nullptr, "rotationY", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetRotation, Unit_Same>, nullptr, "rotationZ", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetRotation, Unit_Same>, nullptr, "rotationZ", nullptr, RowSetter},
    {Scale9GridGet, nullptr, "scale9Grid", nullptr, RowGetter},
    {Scale9GridSet, nullptr, "scale9Grid", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetXScale, Unit_Percent>, nullptr, "scaleX", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetXScale, Unit_Percent>, nullptr, "scaleX", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetYScale, Unit_Percent>, nullptr, "scaleY", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetYScale, Unit_Percent>, nullptr, "scaleY", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetZScale, Unit_Percent>, nullptr, "scaleZ", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetZScale, Unit_Percent>, nullptr, "scaleZ", nullptr, RowSetter},
    {ScrollRectGet, nullptr, "scrollRect", nullptr, RowGetter},
    {ScrollRectSet, nullptr, "scrollRect", nullptr, RowSetter},
    {StageGet, nullptr, "stage", nullptr, RowGetter},
    {TransformGet, nullptr, "transform", nullptr, RowGetter},
    {TransformSet, nullptr, "transform", nullptr, RowSetter},
    {VisibleGet, nullptr, "visible", nullptr, RowGetter},
    {VisibleSet, nullptr, "visible", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetWidth, Unit_Same>, nullptr, "width", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetWidth, Unit_Same>, nullptr, "width", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetX, Unit_Same>, nullptr, "x", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetX, Unit_Same>, nullptr, "x", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetY, Unit_Same>, nullptr, "y", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetY, Unit_Same>, nullptr, "y", nullptr, RowSetter},
    {NumGet<&DisplayObjectBase::GetZ, Unit_Twips>, nullptr, "z", nullptr, RowGetter},
    {NumSet<&DisplayObjectBase::SetZ, Unit_Twips>, nullptr, "z", nullptr, RowSetter},
    {BoundsOf<true>, nullptr, "getBounds", nullptr, RowMethod(1, 1)},
    {BoundsOf<false>, nullptr, "getRect", nullptr, RowMethod(1, 1)},
    {GlobalToLocal, nullptr, "globalToLocal", nullptr, RowMethod(1, 1)},
    {GlobalToLocal3D, nullptr, "globalToLocal3D", nullptr, RowMethod(1, 1)},
    {HitTestObject, nullptr, "hitTestObject", nullptr, RowMethod(1, 1)},
    {HitTestPoint, nullptr, "hitTestPoint", nullptr, RowMethod(2, 3)},
    {Local3DToGlobal, nullptr, "local3DToGlobal", nullptr, RowMethod(1, 1)},
    {LocalToGlobal, nullptr, "localToGlobal", nullptr, RowMethod(1, 1)},
};

} // namespace DisplayObjectMembers

// Every display object is something BitmapData.draw takes.
const ClassTypeDesc* const DisplayObjectClass::Interfaces[2] = {&IBitmapDrawableClass::TypeDesc, nullptr};
const ClassTypeDesc DisplayObjectClass::TypeDesc{SealedClass, "DisplayObject", "flash.display",
                                                 &EventDispatcherClass::TypeDesc, DisplayObjectClass::Interfaces};
ORV_DISPLAY_REGISTRATION(DisplayObjectClass, instance::DisplayObject, instance::DisplayObject::Type_DisplayObject,
                         DisplayObjectMembers::Methods);

} // namespace Vantorium::Wqo
