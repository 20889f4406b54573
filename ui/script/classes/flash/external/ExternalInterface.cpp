#include "ui/script/classes/flash/external/ExternalInterface.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/player/ExternalInterface.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/ExternalValue.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>
#include <new>

namespace Vantorium::Wqo {

namespace ExternalInterfaceMembers {

Ptr<ExternalInterface> HandlerOf(ScriptMovieRoot* root)
{
    if (!root || !root->GetMovie()) return nullptr;
    return root->GetMovie()->GetStateBag().GetState<ExternalInterface>(StateBag::State_ExternalInterface);
}

void AvailableGet(ORV_EVENT_THUNK_ARGS) { result.SetBool(HandlerOf(vm.GetMovieRoot()).Get() != nullptr); }

void WarnNotSupported(ScriptVM& vm, const char* text)
{
    if (ScriptMovieRoot* root = vm.GetMovieRoot()) root->LogById(ScriptMovieRoot::Log_PlayerWarning, text);
}

void MarshallExceptionsGet(ORV_EVENT_THUNK_ARGS)
{
    WarnNotSupported(vm, "ExternalInterface::marshallExceptions is not supported.");
    result.SetBool(false);
}

void MarshallExceptionsSet(ORV_EVENT_THUNK_ARGS)
{
    if (argc > 0) argv[0].ToBoolean();
    WarnNotSupported(vm, "ExternalInterface::marshallExceptions is not supported.");
}

void ObjectIdGet(ORV_EVENT_THUNK_ARGS)
{
    WarnNotSupported(vm, "ExternalInterface::objectID is not supported.");
    ASString text(vm.GetStringManager());
    text = "null";
    result = ScriptValue(text);
}

void AddCallback(ORV_EVENT_THUNK_ARGS)
{
    ASString name(vm.GetStringManager());
    if (argv[0].IsNull()) name = NullString(vm);
    else if (!argv[0].ToString(name)) return;
    if (ScriptMovieRoot* root = vm.GetMovieRoot()) root->AddInvokeCallback(name, argv[1]);
}

// The records of one call: a fixed block, or one from the VM's heap past FixedRecords. Every
// record is released (references dropped, type 0) when the call ends.
class RecordBlock {
public:
    RecordBlock(MemoryHeap* heap, unsigned count) : pHeap(heap), Count(count)
    {
        if (count <= ExternalInterfaceClass::FixedRecords) {
            pRecords = Fixed;
            return;
        }
        void* memory = heap ? heap->Alloc(uint64_t(count) * sizeof(ExternalValue)) : nullptr;
        if (!memory) return;
        pRecords = static_cast<ExternalValue*>(memory);
        for (unsigned i = 0; i < count; ++i) new (pRecords + i) ExternalValue();
        Allocated = true;
    }
    ~RecordBlock()
    {
        if (!pRecords) return;
        for (unsigned i = 0; i < Count; ++i) pRecords[i].Release();
        if (!Allocated) return;
        for (unsigned i = 0; i < Count; ++i) pRecords[i].~ExternalValue();
        pHeap->Free(pRecords);
    }
    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;

    ExternalValue* Get() const { return pRecords; }
    bool IsAllocated() const { return Allocated; }

private:
    MemoryHeap* pHeap;
    unsigned Count;
    ExternalValue Fixed[ExternalInterfaceClass::FixedRecords];
    ExternalValue* pRecords = nullptr;
    bool Allocated = false;
};

void Call(ORV_EVENT_THUNK_ARGS)
{
    result.SetUndefined();
    ScriptMovieRoot* root = vm.GetMovieRoot();
    Ptr<ExternalInterface> handler = HandlerOf(root);
    if (!handler) {
        vm.Output(ScriptOutputInterface::Kind_Warning, "Warning: ExternalInterface.call - handler is not installed.\n");
        return;
    }
    ASString name(vm.GetStringManager());
    if (argc > 0 && !argv[0].ToString(name)) return;
    const unsigned count = argc > 0 ? argc - 1 : 0;
    RecordBlock records(vm.GetHeap(), count);
    if (!records.Get()) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    for (unsigned i = 0; i < count; ++i) root->ToExternalValue(argv[i + 1], records.Get()[i]);
    root->SetExternalInterfaceRetVal(ExternalValue());
    handler->Callback(root->GetMovie(), name.GetSize() ? name.ToCStr() : nullptr, records.Get(), count);
    result = root->GetExternalInterfaceRetVal();
}

constexpr MethodThunkEntry ClassMethods[] = {
    {AvailableGet, nullptr, "available", nullptr, RowGetter},
    {MarshallExceptionsGet, nullptr, "marshallExceptions", nullptr, RowGetter},
    {MarshallExceptionsSet, nullptr, "marshallExceptions", nullptr, RowSetter},
    {ObjectIdGet, nullptr, "objectID", nullptr, RowGetter},
    {AddCallback, nullptr, "addCallback", nullptr, RowMethod(2, 2)},
    {Call, nullptr, "call", nullptr, RowMethod(0, MethodThunkEntry::AnyArgumentCount)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ExternalInterfaceClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain);
}

} // namespace ExternalInterfaceMembers

const ClassTypeDesc ExternalInterfaceClass::TypeDesc{FinalClass, "ExternalInterface", "flash.external",
                                                     &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ExternalInterfaceClass::Registration{&TypeDesc,
                                                             ExternalInterfaceMembers::Factory,
                                                             uint8_t(std::size(ExternalInterfaceMembers::ClassMethods)),
                                                             0,
                                                             0,
                                                             0,
                                                             ExternalInterfaceMembers::ClassMethods,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr};

} // namespace Vantorium::Wqo
