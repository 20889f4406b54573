#include "ui/script/classes/flash/display/Stage.h"

#include "ui/player/InteractiveObject.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptStage.h"

#include <cctype>
#include <cstring>
#include <iterator>

namespace Vantorium::Wqo {

namespace StageSupport {

bool EqualNoCase(const char* text, size_t size, const char* word)
{
    if (std::strlen(word) != size) return false;
    for (size_t i = 0; i < size; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

} // namespace StageSupport

uint32_t ParseScaleMode(const char* text, size_t size)
{
    using StageSupport::EqualNoCase;
    if (EqualNoCase(text, size, "noScale")) return MovieImpl::SM_NoScale;
    if (EqualNoCase(text, size, "exactFit")) return MovieImpl::SM_ExactFit;
    if (EqualNoCase(text, size, "noBorder")) return MovieImpl::SM_NoBorder;
    return MovieImpl::SM_ShowAll;
}

const char* ScaleModeText(uint32_t mode)
{
    switch (mode) {
    case MovieImpl::SM_NoScale: return "noScale";
    case MovieImpl::SM_ExactFit: return "exactFit";
    case MovieImpl::SM_NoBorder: return "noBorder";
    default: return "showAll";
    }
}

uint32_t ParseAlignment(const char* text, size_t size)
{
    const char c1 = size > 0 ? text[0] : 0, c2 = size > 1 ? text[1] : 0;
    switch (c1) {
    case 'T': return c2 == 'L' ? MovieImpl::Align_TopLeft : c2 == 'R' ? MovieImpl::Align_TopRight : MovieImpl::Align_Top;
    case 'L': return c2 == 'T' ? MovieImpl::Align_TopLeft : c2 == 'B' ? MovieImpl::Align_BottomLeft : MovieImpl::Align_Left;
    case 'R':
        return c2 == 'T' ? MovieImpl::Align_TopRight : c2 == 'B' ? MovieImpl::Align_BottomRight : MovieImpl::Align_Right;
    case 'B':
        return c2 == 'L' ? MovieImpl::Align_BottomLeft : c2 == 'R' ? MovieImpl::Align_BottomRight : MovieImpl::Align_Bottom;
    default: return MovieImpl::Align_Center;
    }
}

const char* AlignmentText(uint32_t align)
{
    static constexpr const char* Texts[] = {"", "T", "B", "L", "R", "LT", "TR", "LB", "RB"};
    return align < std::size(Texts) ? Texts[align] : "";
}

namespace instance {

ScriptStage* Stage::GetStagePeer() const { return dynamic_cast<ScriptStage*>(GetPeer()); }

} // namespace instance

namespace StageMembers {

using instance::Stage;

#define ORV_STAGE_THIS                                                                                                 \
    Stage* self = NativeThis<Stage>(vm, thisValue);                                                                    \
    if (!self) return;                                                                                                 \
    DisplayObjectBase* stage = self->GetDisplayObject();                                                               \
    MovieImpl* movie = stage ? stage->GetMovieImpl() : nullptr;                                                        \
    if (!movie) return

void SetText(ScriptVM& vm, ScriptValue& result, const char* text)
{
    ASString s(vm.GetStringManager());
    s = text;
    result = ScriptValue(s);
}

// ---- not carried out: one note per call ----
template <const char* Name> void NoteOnly(ORV_EVENT_THUNK_ARGS) { ReportNotImplemented(vm, Name); }
template <const char* Name> void NoteNull(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, Name);
    result.SetNull();
}
template <const char* Name> void NoteFalse(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, Name);
    result.SetBool(false);
}
template <const char* Name> void NoteZero(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, Name);
    result.SetUInt32(0);
}
template <const char* Name> void NoteEmpty(ORV_EVENT_THUNK_ARGS)
{
    ReportNotImplemented(vm, Name);
    SetText(vm, result, "");
}

constexpr char AssignFocusName[] = "Stage::assignFocus";
constexpr char DisplayStateGetName[] = "Stage::displayStateGet";
constexpr char DisplayStateSetName[] = "Stage::displayStateSet";
constexpr char FrameRateSetName[] = "Stage::frameRateSet";
constexpr char FullScreenHeightGetName[] = "Stage::fullScreenHeightGet";
constexpr char FullScreenWidthGetName[] = "Stage::fullScreenWidthGet";
constexpr char FullScreenSourceRectGetName[] = "Stage::fullScreenSourceRectGet";
constexpr char FullScreenSourceRectSetName[] = "Stage::fullScreenSourceRectSet";
constexpr char HeightSetName[] = "Stage::heightSet";
constexpr char WidthSetName[] = "Stage::widthSet";
constexpr char IsFocusInaccessibleName[] = "Stage::isFocusInaccessible";
constexpr char QualityGetName[] = "Stage::qualityGet";
constexpr char QualitySetName[] = "Stage::qualitySet";
constexpr char ShowDefaultContextMenuGetName[] = "Stage::showDefaultContextMenuGet";
constexpr char ShowDefaultContextMenuSetName[] = "Stage::showDefaultContextMenuSet";
constexpr char StageHeightSetName[] = "Stage::stageHeightSet";
constexpr char StageWidthSetName[] = "Stage::stageWidthSet";
constexpr char TabChildrenGetName[] = "Stage::tabChildrenGet";
constexpr char TabChildrenSetName[] = "Stage::tabChildrenSet";
constexpr char TextSnapshotGetName[] = "Stage::textSnapshotGet";

void SupportsOrientationChangeGet(ORV_EVENT_THUNK_ARGS) { result.SetBool(false); }

void AlignGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_STAGE_THIS;
    SetText(vm, result, AlignmentText(movie->GetAlignment()));
}
void AlignSet(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (!argv[0].IsNull() && !argv[0].ToString(text)) return;
    ORV_STAGE_THIS;
    movie->SetAlignment(MovieImpl::AlignType(ParseAlignment(text.ToCStr(), text.GetSize())));
}
void ScaleModeGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_STAGE_THIS;
    SetText(vm, result, ScaleModeText(movie->GetScaleMode()));
}
void ScaleModeSet(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (!argv[0].IsNull() && !argv[0].ToString(text)) return;
    ORV_STAGE_THIS;
    movie->SetScaleMode(MovieImpl::ScaleModeType(ParseScaleMode(text.ToCStr(), text.GetSize())));
}

void AutoOrientsGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_STAGE_THIS;
    result.SetBool((movie->GetMovieFlags() & MovieImpl::Movie_AutoOrients) != 0);
}
void DeviceOrientationGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_STAGE_THIS;
    static constexpr const char* Texts[] = {"default", "rotatedLeft", "rotatedRight", "upsideDown"};
    const int32_t o = movie->GetDeviceOrientation();
    SetText(vm, result, o >= 0 && o < 4 ? Texts[o] : "unknown");
}
void OrientationGet(ORV_EVENT_THUNK_ARGS)
{
    Stage* self = NativeThis<Stage>(vm, thisValue);
    if (!self) return;
    ScriptStage* peer = self->GetStagePeer();
    SetText(vm, result, peer ? peer->Orientation.ToCStr() : "");
}
void SetOrientation(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (!argv[0].IsNull() && !argv[0].ToString(text)) return;
    Stage* self = NativeThis<Stage>(vm, thisValue);
    if (!self) return;
    if (ScriptStage* peer = self->GetStagePeer()) peer->Orientation = text.ToCStr();
}

void FrameRateGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_STAGE_THIS;
    MovieDefImpl* def = movie->GetMovieDef();
    result.SetNumber(def ? double(float(def->GetFrameRate())) : 0.0);
}

// The visible rectangle's extent, single precision, truncated.
void StageSize(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, bool height)
{
    ORV_STAGE_THIS;
    Render::RectF pixels;
    movie->GetVisibleRect(&pixels);
    const float extent = height ? pixels.y2 - pixels.y1 : pixels.x2 - pixels.x1;
    result.SetInt32(int32_t(extent));
}
void StageWidthGet(ORV_EVENT_THUNK_ARGS) { StageSize(vm, thisValue, result, false); }
void StageHeightGet(ORV_EVENT_THUNK_ARGS) { StageSize(vm, thisValue, result, true); }

// What is on the stage, in its own space.
void ContentExtent(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, bool height)
{
    ORV_STAGE_THIS;
    const Render::RectF local = LocalShownBounds(vm, stage, true);
    Render::RectF b;
    stage->GetMatrix().TransformBounds(&b, local);
    result.SetNumber(double((height ? b.y2 - b.y1 : b.x2 - b.x1) * 0.05f));
}
void WidthGet(ORV_EVENT_THUNK_ARGS) { ContentExtent(vm, thisValue, result, false); }
void HeightGet(ORV_EVENT_THUNK_ARGS) { ContentExtent(vm, thisValue, result, true); }

void FocusGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_STAGE_THIS;
    result.SetNull();
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(movie->GetFocusedObject(0));
    auto* object = peer ? dynamic_cast<instance::DisplayObject*>(peer->GetScriptObject()) : nullptr;
    const uint32_t type = object ? object->GetTypeNumber() : 0;
    if (type == instance::DisplayObject::Type_InteractiveObject || type >= instance::DisplayObject::Type_Container)
        result = ScriptValue(object);
}
void FocusSet(ORV_EVENT_THUNK_ARGS)
{
    bool refused = false;
    instance::DisplayObject* object = DisplayArgument(vm, argv[0], &refused);
    if (refused) return;
    DisplayObjectBase* target = object ? object->GetDisplayObject() : nullptr;
    if (target && !target->IsInteractive()) {
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return;
    }
    ORV_STAGE_THIS;
    auto* io = static_cast<InteractiveObject*>(target);
    if (movie->GetFocusedObject(0) == io) return;
    movie->SetFocusedObject(io, 0, MovieImpl::Focus_ByScript);
}

void StageFocusRectGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_STAGE_THIS;
    if (!stage->IsInteractive()) return result.SetBool(true);
    auto* io = static_cast<InteractiveObject*>(stage);
    const InteractiveObject* top = movie->GetLevelMovie(0);
    result.SetBool(io->IsFocusRectEnabled(top != io ? top : nullptr));
}
void StageFocusRectSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    ORV_STAGE_THIS;
    if (!stage->IsInteractive()) return;
    auto* io = static_cast<InteractiveObject*>(stage);
    io->SetInputFlag(IOFlag_FocusRectSet);
    io->SetInputFlag(IOFlag_FocusRect, value);
}

void Invalidate(ORV_EVENT_THUNK_ARGS)
{
    if (ScriptMovieRoot* root = vm.GetMovieRoot()) root->InvalidateRender();
}

void AddEventListener(ORV_EVENT_THUNK_ARGS)
{
    ASString type(vm.GetStringManager());
    if (!argv[0].IsNull() && !argv[0].ToString(type)) return;
    const bool useCapture = argc > 2 && argv[2].ToBoolean();
    int32_t priority = 0;
    if (argc > 3 && !argv[3].ToInt32(priority)) return;
    const bool weak = argc > 4 && argv[4].ToBoolean();
    Stage* self = NativeThis<Stage>(vm, thisValue);
    if (!self) return;
    self->AddEventListener(type, argv[1], useCapture, priority, weak);
    if (vm.IsExceptionPending()) return;
    if (ScriptStage* peer = self->GetStagePeer(); peer && std::strcmp(type.ToCStr(), "mouseCursorChange") == 0)
        ++peer->MouseCursorListeners;
}
void RemoveEventListener(ORV_EVENT_THUNK_ARGS)
{
    ASString type(vm.GetStringManager());
    if (!argv[0].IsNull() && !argv[0].ToString(type)) return;
    const bool useCapture = argc > 2 && argv[2].ToBoolean();
    Stage* self = NativeThis<Stage>(vm, thisValue);
    if (!self) return;
    self->RemoveEventListener(type, argv[1], useCapture);
    if (vm.IsExceptionPending()) return;
    if (ScriptStage* peer = self->GetStagePeer(); peer && std::strcmp(type.ToCStr(), "mouseCursorChange") == 0)
        --peer->MouseCursorListeners;
}

constexpr MethodThunkEntry ClassMethods[] = {
    {SupportsOrientationChangeGet, nullptr, "supportsOrientationChange", nullptr, RowGetter},
};

constexpr MethodThunkEntry Methods[] = {
    {AlignGet, nullptr, "align", nullptr, RowGetter},
    {AlignSet, nullptr, "align", nullptr, RowSetter},
    {AutoOrientsGet, nullptr, "autoOrients", nullptr, RowGetter},
    {DeviceOrientationGet, nullptr, "deviceOrientation", nullptr, RowGetter},
    {NoteEmpty<DisplayStateGetName>, nullptr, "displayState", nullptr, RowGetter},
    {NoteOnly<DisplayStateSetName>, nullptr, "displayState", nullptr, RowSetter},
    {FocusGet, nullptr, "focus", nullptr, RowGetter},
    {FocusSet, nullptr, "focus", nullptr, RowSetter},
    {FrameRateGet, nullptr, "frameRate", nullptr, RowGetter},
    {NoteOnly<FrameRateSetName>, nullptr, "frameRate", nullptr, RowSetter},
    {NoteZero<FullScreenHeightGetName>, nullptr, "fullScreenHeight", nullptr, RowGetter},
    {NoteNull<FullScreenSourceRectGetName>, nullptr, "fullScreenSourceRect", nullptr, RowGetter},
    {NoteOnly<FullScreenSourceRectSetName>, nullptr, "fullScreenSourceRect", nullptr, RowSetter},
    {NoteZero<FullScreenWidthGetName>, nullptr, "fullScreenWidth", nullptr, RowGetter},
    {HeightGet, nullptr, "height", nullptr, RowGetter},
    {NoteOnly<HeightSetName>, nullptr, "height", nullptr, RowSetter},
    {OrientationGet, nullptr, "orientation", nullptr, RowGetter},
    {NoteEmpty<QualityGetName>, nullptr, "quality", nullptr, RowGetter},
    {NoteOnly<QualitySetName>, nullptr, "quality", nullptr, RowSetter},
    {ScaleModeGet, nullptr, "scaleMode", nullptr, RowGetter},
    {ScaleModeSet, nullptr, "scaleMode", nullptr, RowSetter},
    {NoteFalse<ShowDefaultContextMenuGetName>, nullptr, "showDefaultContextMenu", nullptr, RowGetter},
    {NoteOnly<ShowDefaultContextMenuSetName>, nullptr, "showDefaultContextMenu", nullptr, RowSetter},
    {StageFocusRectGet, nullptr, "stageFocusRect", nullptr, RowGetter},
    {StageFocusRectSet, nullptr, "stageFocusRect", nullptr, RowSetter},
    {StageHeightGet, nullptr, "stageHeight", nullptr, RowGetter},
    {NoteOnly<StageHeightSetName>, nullptr, "stageHeight", nullptr, RowSetter},
    {StageWidthGet, nullptr, "stageWidth", nullptr, RowGetter},
    {NoteOnly<StageWidthSetName>, nullptr, "stageWidth", nullptr, RowSetter},
    {NoteFalse<TabChildrenGetName>, nullptr, "tabChildren", nullptr, RowGetter},
    {NoteOnly<TabChildrenSetName>, nullptr, "tabChildren", nullptr, RowSetter},
    {NoteNull<TextSnapshotGetName>, nullptr, "textSnapshot", nullptr, RowGetter},
    {NoteOnly<WidthSetName>, nullptr, "width", nullptr, RowSetter},
    {WidthGet, nullptr, "width", nullptr, RowGetter},
    {AddEventListener, nullptr, "addEventListener", nullptr, RowMethod(2, 5)},
    {NoteOnly<AssignFocusName>, nullptr, "assignFocus", nullptr, RowMethod(2, 2)},
    {Invalidate, nullptr, "invalidate", nullptr, RowMethod(0, 0)},
    {NoteFalse<IsFocusInaccessibleName>, nullptr, "isFocusInaccessible", nullptr, RowMethod(0, 0)},
    {RemoveEventListener, nullptr, "removeEventListener", nullptr, RowMethod(2, 3)},
    {SetOrientation, nullptr, "setOrientation", nullptr, RowMethod(1, 1)},
};

} // namespace StageMembers

const ClassTypeDesc StageClass::TypeDesc{SealedClass, "Stage", "flash.display", &DisplayObjectContainerClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration StageClass::Registration{
    &StageClass::TypeDesc,
    DisplayClassFactory<StageClass::Registration, instance::Stage, instance::DisplayObject::Type_Stage>,
    uint8_t(std::size(StageMembers::ClassMethods)),
    0,
    uint8_t(std::size(StageMembers::Methods)),
    0,
    StageMembers::ClassMethods,
    nullptr,
    StageMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
