// vantorium.wqo.Extensions: the movie's script-extensions switch and the stage queries: the
// visible frame rectangle, the top-most object under a point or a mouse, each mouse's cursor,
// the controller count, the no-invisible-advance setting and a display object's edge AA mode.
// The switch and its gated members belong to the running movie's VM; without a movie the queries
// answer their empty values.
#include "ui/player/DisplayObjectBase.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/render/core/TreeNode.h"
#include "ui/render/core/TreeNodeData.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ExtensionsMembers {

enum : uint32_t { EdgeInherit = 0, EdgeOn = 1, EdgeOff = 2, EdgeDisable = 3 };
// Mice (and so cursor states) the movie keeps.
constexpr unsigned MouseStates = MovieImpl::kMaxControllers;

MovieImpl* MovieOf(ScriptVM& vm) { return vm.GetMovieRoot() ? vm.GetMovieRoot()->GetMovie() : nullptr; }

void EnabledGet(ORV_EVENT_THUNK_ARGS) { result.SetBool(vm.GetExtendedEvents()); }
void EnabledSet(ORV_EVENT_THUNK_ARGS) { vm.SetExtendedEvents(argc > 0 && argv[0].ToBoolean()); }

void NoInvisibleAdvanceGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = MovieOf(vm);
    result.SetBool(vm.GetExtendedEvents() && movie && (movie->GetActionFlags() & MovieImpl::Action_NoInvisibleAdvance));
}

void NoInvisibleAdvanceSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    MovieImpl* movie = MovieOf(vm);
    if (!vm.GetExtendedEvents() || !movie) return;
    const uint32_t flags = movie->GetActionFlags();
    movie->SetActionFlags(on ? flags | MovieImpl::Action_NoInvisibleAdvance : flags & ~MovieImpl::Action_NoInvisibleAdvance);
}

void NumControllersGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = MovieOf(vm);
    result.SetUInt32(vm.GetExtendedEvents() && movie ? movie->GetControllerCount() : 0);
}

void VisibleRectGet(ORV_EVENT_THUNK_ARGS)
{
    Render::RectF r;
    if (MovieImpl* movie = MovieOf(vm)) movie->GetVisibleRect(&r);
    static constexpr char Name[] = "flash.geom.Rectangle";
    ScriptClass* rectangle = vm.GetClassByName(Name, sizeof Name - 1, vm.GetSystemDomain());
    if (!rectangle) return;
    ScriptValue args[4];
    args[0].SetNumber(r.x1);
    args[1].SetNumber(r.y1);
    args[2].SetNumber(double(r.x2) - double(r.x1));
    args[3].SetNumber(double(r.y2) - double(r.y1));
    ScriptPtr<ScriptObject> made;
    if (vm.ConstructInstance(made, rectangle, 4, args) && made) result = ScriptValue(made.Get());
}

void IsVantoriumGet(ORV_EVENT_THUNK_ARGS) { result.SetBool(true); }

// The script object of a found entity (made by its peer when it has none yet), else null.
void EntityResult(ScriptVM& vm, InteractiveObject* found, ScriptValue& result)
{
    ScriptObject* object = found && vm.GetMovieRoot() ? vm.GetMovieRoot()->GetScriptObject(found) : nullptr;
    if (object) result = ScriptValue(object);
    else result.SetNull();
}

void GetTopMostEntity(ORV_EVENT_THUNK_ARGS)
{
    double x = 0, y = 0;
    if (!argv[0].ToNumber(x) || !argv[1].ToNumber(y)) return;
    if (argc > 2) argv[2].ToBoolean();
    result.SetNull();
    MovieImpl* movie = MovieOf(vm);
    Sprite* root = movie ? movie->GetLevelMovie(0) : nullptr;
    if (!root) return;
    Render::Matrix2x4 world;
    root->GetWorldMatrix(&world);
    float tx = 0, ty = 0;
    world.TransformPoint(float(x * 20.0), float(y * 20.0), &tx, &ty);
    EntityResult(vm, movie->GetTopMostEntity(tx, ty), result);
}

void GetMouseTopMostEntity(ORV_EVENT_THUNK_ARGS)
{
    if (argc > 0) argv[0].ToBoolean();
    uint32_t mouse = 0;
    if (argc > 1 && !argv[1].ToUInt32(mouse)) return;
    result.SetNull();
    MovieImpl* movie = MovieOf(vm);
    if (!movie || !movie->GetLevelMovie(0) || mouse >= movie->GetMouseCursorCount()) return;
    const MovieImpl::MouseState& state = movie->GetMouseState(mouse);
    EntityResult(vm, movie->GetTopMostEntity(state.X, state.Y), result);
}

void SetMouseCursorType(ORV_EVENT_THUNK_ARGS)
{
    ASString name(vm.GetStringManager());
    if (!argv[0].IsNull() && !argv[0].ToString(name)) return;
    uint32_t mouse = 0;
    if (argc > 1 && !argv[1].ToUInt32(mouse)) return;
    // Only the movie's six mice have a cursor state; other indexes touch nothing.
    if (mouse >= MouseStates || !vm.GetMovieRoot()) return;
    vm.GetMovieRoot()->SetMouseCursorByName(argv[0].IsNull() ? nullptr : name.ToCStr(), mouse);
}

void GetMouseCursorType(ORV_EVENT_THUNK_ARGS)
{
    uint32_t mouse = 0;
    if (argc > 0 && !argv[0].ToUInt32(mouse)) return;
    MovieImpl* movie = MovieOf(vm);
    const int32_t type = movie && mouse < MouseStates ? int32_t(movie->GetMouseState(mouse).CursorType) : -1;
    ASString text(vm.GetStringManager());
    text = ScriptMovieRoot::CursorTypeName(type);
    result = ScriptValue(text);
}

// The render node of a display-object argument: null raises TypeError 2007, another value 1034.
Render::TreeNode* NodeArgument(ScriptVM& vm, const ScriptValue& value)
{
    if (value.IsNull() || value.IsUndefined()) {
        vm.ThrowTypeError(ScriptError(ScriptError::NullArgument, vm));
        return nullptr;
    }
    DisplayObjectBase* display =
        value.IsObjectKind() ? DisplayObjectOfTarget(static_cast<ScriptObject*>(value.GetObject())) : nullptr;
    if (!display) {
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return nullptr;
    }
    return display->GetRenderNode();
}

void GetEdgeAAMode(ORV_EVENT_THUNK_ARGS)
{
    Render::TreeNode* node = NodeArgument(vm, argv[0]);
    if (vm.IsExceptionPending()) return;
    uint32_t mode = EdgeInherit;
    switch (node ? node->GetData()->Flags & Render::TreeNode::Flag_EdgeModeMask : 0) {
    case Render::TreeNode::Flag_EdgeOn: mode = EdgeOn; break;
    case Render::TreeNode::Flag_EdgeOff: mode = EdgeOff; break;
    case Render::TreeNode::Flag_EdgeOffSubtree: mode = EdgeDisable; break;
    default: break;
    }
    result.SetUInt32(mode);
}

void SetEdgeAAMode(ORV_EVENT_THUNK_ARGS)
{
    uint32_t mode = 0;
    if (!argv[1].ToUInt32(mode)) return;
    Render::TreeNode* node = NodeArgument(vm, argv[0]);
    if (!node) return;
    const uint16_t bits = mode == EdgeDisable ? Render::TreeNode::Flag_EdgeOffSubtree
                          : mode == EdgeOn    ? Render::TreeNode::Flag_EdgeOn
                          : mode == EdgeOff   ? Render::TreeNode::Flag_EdgeOff
                                              : 0;
    node->SetEdgeMode(bits);
}

constexpr MethodThunkEntry ClassMethods[] = {
    {EnabledGet, nullptr, "enabled", nullptr, RowGetter},
    {EnabledSet, nullptr, "enabled", nullptr, RowSetter},
    {NoInvisibleAdvanceGet, nullptr, "noInvisibleAdvance", nullptr, RowGetter},
    {NoInvisibleAdvanceSet, nullptr, "noInvisibleAdvance", nullptr, RowSetter},
    {NumControllersGet, nullptr, "numControllers", nullptr, RowGetter},
    {VisibleRectGet, nullptr, "visibleRect", nullptr, RowGetter},
    {IsVantoriumGet, nullptr, "isVantorium", nullptr, RowGetter},
    {GetTopMostEntity, nullptr, "getTopMostEntity", nullptr, RowMethod(2, 3)},
    {GetMouseTopMostEntity, nullptr, "getMouseTopMostEntity", nullptr, RowMethod(0, 2)},
    {SetMouseCursorType, nullptr, "setMouseCursorType", nullptr, RowMethod(1, 2)},
    {GetMouseCursorType, nullptr, "getMouseCursorType", nullptr, RowMethod(0, 1)},
    {GetEdgeAAMode, nullptr, "getEdgeAAMode", nullptr, RowMethod(1, 1)},
    {SetEdgeAAMode, nullptr, "setEdgeAAMode", nullptr, RowMethod(2, 2)},
};

constexpr EventConstant Constants[] = {
    {"EDGEAA_INHERIT", nullptr, EdgeInherit},
    {"EDGEAA_ON", nullptr, EdgeOn},
    {"EDGEAA_OFF", nullptr, EdgeOff},
    {"EDGEAA_DISABLE", nullptr, EdgeDisable},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ExtensionsClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace ExtensionsMembers

const ClassTypeDesc ExtensionsClass::TypeDesc{FinalClass, "Extensions", "vantorium.wqo", &ObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration ExtensionsClass::Registration{&TypeDesc,
                                                      ExtensionsMembers::Factory,
                                                      uint8_t(std::size(ExtensionsMembers::ClassMethods)),
                                                      uint8_t(std::size(ExtensionsMembers::Constants)),
                                                      0,
                                                      0,
                                                      ExtensionsMembers::ClassMethods,
                                                      ExtensionsMembers::ConstantSlots.Rows,
                                                      nullptr,
                                                      nullptr};

} // namespace Vantorium::Wqo
