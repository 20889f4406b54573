// vantorium.wqo.SystemEx: the movie's verbose-action bit and background alpha, and what the VM
// can tell of its code: the file of the running method and the names of every loaded file.
#include "ui/player/MovieImpl.h"
#include "ui/script/AbcFile.h"
#include "ui/script/CallFrame.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstdint>
#include <iterator>

namespace Vantorium::Wqo {

namespace SystemExMembers {

MovieImpl* MovieOf(ScriptVM& vm) { return vm.GetMovieRoot() ? vm.GetMovieRoot()->GetMovie() : nullptr; }

void ActionVerboseGet(ORV_EVENT_THUNK_ARGS)
{
    MovieImpl* movie = MovieOf(vm);
    result.SetBool(movie && (movie->GetActionFlags() & MovieImpl::Action_Verbose));
}

void ActionVerboseSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    MovieImpl* movie = MovieOf(vm);
    if (!movie) return;
    const uint32_t flags = movie->GetActionFlags();
    movie->SetActionFlags(on ? flags | MovieImpl::Action_Verbose : flags & ~MovieImpl::Action_Verbose);
}

// The alpha byte is the low 8 bits of alpha x 255 (single precision, truncated): 2 gives 254, and
// a negative alpha wraps the same way.
void SetBackgroundAlpha(ORV_EVENT_THUNK_ARGS)
{
    double alpha = 0;
    if (!argv[0].ToNumber(alpha)) return;
    const float scaled = float(alpha) * 255.0f;
    const uint8_t byte = scaled == scaled && scaled > -2147483648.0f && scaled < 2147483648.0f
                             ? uint8_t(uint32_t(int32_t(scaled)) & 0xFF)
                             : 0;
    if (MovieImpl* movie = MovieOf(vm)) movie->SetBackgroundAlpha(float(byte) / 255.0f);
}

void GetStackTrace(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    text = "null";
    result = ScriptValue(text);
}

void GetCodeFileName(ORV_EVENT_THUNK_ARGS)
{
    const CallFrame* frame = vm.GetCallFrames().GetTop();
    ASString text(vm.GetStringManager());
    if (frame && frame->pFile) text = frame->pFile->GetData().Name.ToCStr();
    result = ScriptValue(text);
}

void GetCodeFileNames(ORV_EVENT_THUNK_ARGS)
{
    ScriptObject* array = vm.MakeArray();
    if (!array) return result.SetNull();
    ScriptValue held(array);
    array->Release();
    const size_t count = vm.GetFileCount();
    for (size_t i = 0; i < count; ++i) {
        ASString text(vm.GetStringManager());
        text = vm.GetFile(i)->GetData().Name.ToCStr();
        ScriptValue index;
        index.SetUInt32(uint32_t(i));
        if (!array->SetProperty(Multiname(vm.GetPublicNamespace(), index), ScriptValue(text))) return;
    }
    result = held;
}

void DescribeType(ORV_EVENT_THUNK_ARGS) { result = ScriptValue(ASString(vm.GetStringManager())); }

// Asks for a full collection first when told to, then the movie root writes its report of live
// objects (a null filter is the empty one).
void PrintObjectsReport(ORV_EVENT_THUNK_ARGS)
{
    const bool collect = argc > 0 && argv[0].ToBoolean();
    uint32_t flags = 0;
    if (argc > 1 && !argv[1].ToUInt32(flags)) return;
    ASString filter(vm.GetStringManager());
    if (argc > 2 && !argv[2].IsNull() && !argv[2].ToString(filter)) return;
    ScriptMovieRoot* root = vm.GetMovieRoot();
    if (!root) return;
    if (collect) root->ForceCollectGarbage(2);
    root->PrintObjectsReport(flags, filter.ToCStr());
}

constexpr MethodThunkEntry ClassMethods[] = {
    {ActionVerboseGet, nullptr, "actionVerbose", nullptr, RowGetter},
    {ActionVerboseSet, nullptr, "actionVerbose", nullptr, RowSetter},
    {SetBackgroundAlpha, nullptr, "setBackgroundAlpha", nullptr, RowMethod(1, 1)},
    {GetStackTrace, nullptr, "getStackTrace", nullptr, RowMethod(0, 0)},
    {GetCodeFileName, nullptr, "getCodeFileName", nullptr, RowMethod(0, 0)},
    {GetCodeFileNames, nullptr, "getCodeFileNames", nullptr, RowMethod(0, 0)},
    {DescribeType, nullptr, "describeType", nullptr, RowMethod(1, 1)},
    {PrintObjectsReport, nullptr, "printObjectsReport", nullptr, RowMethod(0, 3)},
};

constexpr EventConstant Constants[] = {
    {"REPORT_SHORT_FILENAMES", nullptr, 1},
    {"REPORT_NO_CIRCULAR_REFERENCES", nullptr, 2},
    {"REPORT_SUPPRESS_OVERALL_STATS", nullptr, 4},
    {"REPORT_ONLY_ANON_OBJ_ADDRESSES", nullptr, 8},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SystemExClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace SystemExMembers

const ClassTypeDesc SystemExClass::TypeDesc{FinalClass, "SystemEx", "vantorium.wqo", &ObjectClass::TypeDesc,
                                            ClassTypeDesc::NoInterfaces};
const ClassRegistration SystemExClass::Registration{&TypeDesc,
                                                    SystemExMembers::Factory,
                                                    uint8_t(std::size(SystemExMembers::ClassMethods)),
                                                    uint8_t(std::size(SystemExMembers::Constants)),
                                                    0,
                                                    0,
                                                    SystemExMembers::ClassMethods,
                                                    SystemExMembers::ConstantSlots.Rows,
                                                    nullptr,
                                                    nullptr};

} // namespace Vantorium::Wqo
