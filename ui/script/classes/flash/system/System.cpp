// flash.system.System: the memory figure of the player, a collection request that the next
// advance carries out, the movie's exit request (what happens then is the host's decision), and
// the useCodePage switch that escape and unescape read.
#include "ui/kernel/MemoryHeap.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/system/SystemClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace SystemMembers {

// The class object: useCodePage, a class variable scripts read and write directly.
class ClassObject : public ScriptClass {
public:
    ClassObject(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}
    uint8_t UseCodePage = 0;

    static ScriptClass* Make(ScriptCycleCollector* collector, ScriptClassTraits* traits)
    {
        void* block = ScriptCollectable::AllocObject(collector, sizeof(ClassObject));
        return block ? new (block) ClassObject(collector, traits) : nullptr;
    }
};

inline constexpr char Prefix[] = "class_::System::";

// The request bits the collector runs with at the next advance.
constexpr uint32_t CollectRequest = 0x28;

void TotalMemoryGet(ORV_EVENT_THUNK_ARGS) { result.SetUInt32(uint32_t(GlobalHeap->GetTotalFootprint())); }

void Exit(ORV_EVENT_THUNK_ARGS)
{
    uint32_t code = 0;
    if (argc > 0 && !argv[0].ToUInt32(code)) return;
    ScriptMovieRoot* root = vm.GetMovieRoot();
    if (MovieImpl* movie = root ? root->GetMovie() : nullptr) movie->RequestExit();
}

void Gc(ORV_EVENT_THUNK_ARGS) { vm.GetCollector().SetPendingRequest(CollectRequest); }

void SetClipboard(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                  unsigned argc, const ScriptValue* argv)
{
    ASString text(vm.GetStringManager());
    if (argc > 0 && !argv[0].IsNull() && !argv[0].ToString(text)) return;
    NotImplementedRow<Prefix, NoAffix, Neutral::None>(row, vm, thisValue, result, argc, argv);
}

constexpr MethodThunkEntry ClassMethods[] = {
    {NotImplementedRow<Prefix, GetSuffix, Neutral::Null>, nullptr, "ime", nullptr, RowGetter},
    {TotalMemoryGet, nullptr, "totalMemory", nullptr, RowGetter},
    {Exit, nullptr, "exit", nullptr, RowMethod(1, 1)},
    {Gc, nullptr, "gc", nullptr, RowMethod(0, 0)},
    {NotImplementedRow<Prefix, NoAffix, Neutral::None>, nullptr, "pause", nullptr, RowMethod(0, 0)},
    {NotImplementedRow<Prefix, NoAffix, Neutral::None>, nullptr, "resume", nullptr, RowMethod(0, 0)},
    {SetClipboard, nullptr, "setClipboard", nullptr, RowMethod(1, 1)},
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry ClassMembers[] = {
    {"useCodePage", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(ClassObject, UseCodePage)), 0, SlotMemberEntry::Type_Boolean, false)},
};
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SystemClass::Registration, vm.GetObjectTraits(), ClassObject::Make);
}

} // namespace SystemMembers

bool SystemUseCodePage(ScriptVM& vm)
{
    static constexpr char Name[] = "flash.system.System";
    ScriptClass* found = vm.GetClassByName(Name, sizeof Name - 1, vm.GetSystemDomain());
    auto* system = dynamic_cast<SystemMembers::ClassObject*>(found);
    return system && system->UseCodePage != 0;
}

const ClassTypeDesc SystemClass::TypeDesc{FinalClass, "System", "flash.system", &ObjectClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
const ClassRegistration SystemClass::Registration{&TypeDesc,
                                                  SystemMembers::Factory,
                                                  uint8_t(std::size(SystemMembers::ClassMethods)),
                                                  uint8_t(std::size(SystemMembers::ClassMembers)),
                                                  0,
                                                  0,
                                                  SystemMembers::ClassMethods,
                                                  SystemMembers::ClassMembers,
                                                  nullptr,
                                                  nullptr};

} // namespace Vantorium::Wqo
