// ABC blocks as loaded files: any block the reader accepts gives a file whose every pool index
// converts to a string, a namespace, a namespace set, a constant or a class (or to nothing)
// without reading outside the bytes, looping on type names that name themselves, or leaving
// anything behind when the file and its domain go; registering its classes answers without a
// crash; the classes it binds and the activation traits of its bodies make objects with their
// defaults or refuse with an error; every method body traces or is refused with a VerifyError,
// and traced exception records stay inside the traced words.
#include "UiKernelFuzz.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/ActivationTraits.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/TracedMethod.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

// One VM for the whole run: its start-up is far dearer than a block.
ScriptVM& TheVM()
{
    static ASStringManager* strings = new ASStringManager();
    static ScriptCycleCollector* collector = new ScriptCycleCollector();
    static ScriptVM* vm = new ScriptVM(nullptr, *strings, *collector);
    return *vm;
}

constexpr uint32_t ConstantKinds[] = {0x00, 0x01, 0x03, 0x04, 0x05, 0x06, 0x08, 0x0A, 0x0B, 0x0C, 0x16, 0x1A, 0x42};

void Walk(ScriptVM& vm, ScriptAbcFile& file)
{
    const AbcConstPool& pool = file.GetData().ConstPool;
    // One past each pool's end as well: those must answer nothing.
    for (size_t i = 0; i <= pool.Strings.GetSize(); ++i) file.GetString(int64_t(i));
    for (size_t i = 0; i <= pool.Namespaces.GetSize(); ++i) {
        file.GetNamespace(int64_t(i));
        file.GetNamespaceOfPair(int64_t(i), int64_t(i + 1));
    }
    for (size_t i = 0; i <= pool.NamespaceSets.GetSize(); ++i) file.GetNamespaceSet(int64_t(i));
    for (size_t i = 0; i <= pool.Multinames.GetSize(); ++i) {
        vm.ResolveMultiname(file, int64_t(i));
        ScriptValue value;
        vm.GetDefaultValue(file, int64_t(i), value);
    }
    for (uint32_t kind : ConstantKinds)
        for (int64_t i = 0; i < 4; ++i) {
            ScriptValue value;
            file.GetConstant(value, i, kind);
        }
    file.RegisterClasses();
    vm.ClearExceptionPending();
    // New objects of every class and activation get their declared defaults, or an error.
    const auto makeOne = [&](ScriptNamedTraits* traits) {
        if (!traits) return vm.ClearExceptionPending();
        ScriptValue object;
        traits->MakeObject(object);
        if (object.IsNull() && !vm.IsExceptionPending()) __builtin_trap();
        vm.ClearExceptionPending();
    };
    for (size_t i = 0; i < file.GetData().Instances.GetSize(); ++i) {
        ScriptClassTraits* classTraits = file.GetClassTraits(int64_t(i));
        makeOne(classTraits ? classTraits->GetInstanceTraits() : nullptr);
    }
    for (size_t i = 0; i < file.GetData().MethodBodies.GetSize(); ++i) makeOne(file.GetActivationTraits(int64_t(i)));
    for (size_t i = 0; i < file.GetData().MethodBodies.GetSize(); ++i) {
        const TracedMethod* traced = file.GetTracedCode(int64_t(i), nullptr);
        if (!traced) {
            if (!vm.IsExceptionPending()) __builtin_trap();
            vm.ClearExceptionPending();
            continue;
        }
        const uint64_t words = traced->Code.GetSize();
        for (size_t k = 0; k < traced->Exceptions.GetSize(); ++k) {
            const AbcExceptionInfo& record = traced->Exceptions[k];
            if (record.From < 0 || uint64_t(record.To) > words || uint64_t(record.Target) >= words) __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    StartUiKernelOnce();
    ScriptVM& vm = TheVM();
    // An exact-size copy catches reads past the end.
    std::vector<uint8_t> bytes(data, data + size);
    Ptr<AbcFile> abc = Ptr<AbcFile>::Adopt(new AbcFile);
    if (!abc || !AbcReader(bytes.data(), bytes.size()).ReadFile(*abc)) return 0;
    // Each block in a domain of its own, which goes with it: classes it registers hold the file
    // and the domain in a cycle that one collection takes.
    ScriptPtr<ScriptAppDomain> domain;
    domain.Pick(vm.MakeChildDomain(vm.GetDefaultDomain()));
    void* block = domain ? ScriptCollectable::AllocObject(&vm.GetCollector(), sizeof(ScriptAbcFile)) : nullptr;
    if (!block) return 0;
    auto* file = new (block) ScriptAbcFile(vm, abc.Get(), domain.Get());
    Walk(vm, *file);
    file->Release();
    vm.ClearExceptionPending();
    vm.SetException(ScriptValue());
    vm.DetachDomain(domain.Get());
    domain.Reset();
    vm.GetCollector().ForceCollect(nullptr, 1);
    if (vm.GetFileCount() != 0) __builtin_trap();
    return 0;
}
