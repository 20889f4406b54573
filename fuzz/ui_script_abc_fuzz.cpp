// ABC blocks from movies and script-loaded files: any bytes either give a valid file or false,
// without reading outside the bytes or reserving beyond what they can hold; a valid file holds
// only indexes that name entries of their pools and tables, and every string, double and body's
// code it points at lies inside the bytes. A valid file is then loaded into a VM, its classes
// registered and its last script run under an instruction budget (a script that loops forever is
// no fault of the VM); whatever it does ends in a result or a script error.
#include "UiKernelFuzz.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptVM.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

const uint8_t* Lo;
const uint8_t* Hi;

void Require(bool condition)
{
    if (!condition) std::abort();
}

void RequireInside(const void* p, size_t length)
{
    const auto* b = static_cast<const uint8_t*>(p);
    Require(length == 0 || (b >= Lo && b <= Hi && length <= size_t(Hi - b)));
}

void RequireIndex(int64_t index, size_t size) { Require(index >= 0 && uint64_t(index) < size); }

void CheckTraits(const AbcFile& file, const ArrayData<int32_t>& list)
{
    const AbcConstPool& pool = file.ConstPool;
    for (size_t i = 0; i < list.GetSize(); ++i) {
        RequireIndex(list[i], file.Traits.GetSize());
        const AbcTrait& trait = *file.Traits[size_t(list[i])];
        RequireIndex(trait.Name, pool.Multinames.GetSize());
        const uint8_t kind = trait.GetKind();
        if (kind == AbcTrait::Slot || kind == AbcTrait::Const) RequireIndex(trait.Index, pool.Multinames.GetSize());
        else if (kind == AbcTrait::Class) RequireIndex(trait.Index, file.Instances.GetSize());
        else RequireIndex(trait.Index, file.Methods.GetSize());
        for (size_t k = 0; k < trait.MetadataIndexes.GetSize(); ++k)
            RequireIndex(trait.MetadataIndexes[k], file.Metadata.GetSize());
    }
}

void CheckFile(const AbcFile& file)
{
    const AbcConstPool& pool = file.ConstPool;
    volatile double sink = 0;
    for (uint32_t i = 0; i < pool.DoubleCount; ++i) sink = sink + pool.GetDouble(i);
    for (size_t i = 1; i < pool.Strings.GetSize(); ++i) {
        const AbcSlice s = AbcConstPool::GetString(pool.Strings[i]);
        RequireInside(s.pData, s.Length);
    }
    for (size_t i = 1; i < pool.Namespaces.GetSize(); ++i) {
        Require(pool.Namespaces[i].Kind >= 0 && pool.Namespaces[i].Kind <= 5);
        RequireInside(pool.Namespaces[i].Name.pData, pool.Namespaces[i].Name.Length);
    }
    for (size_t i = 1; i < pool.Multinames.GetSize(); ++i) {
        const AbcMultiname& m = pool.Multinames[i];
        RequireIndex(m.NameIndex, pool.Strings.GetSize());
        if (m.Kind & AbcMultiname::NamespaceSet) {
            Require(m.NamespaceIndex != 0);
            RequireIndex(m.NamespaceIndex, pool.NamespaceSets.GetSize());
        } else {
            RequireIndex(m.NamespaceIndex, pool.Namespaces.GetSize());
        }
        if (m.TypeParameter != -1) RequireIndex(m.TypeParameter, pool.Multinames.GetSize());
    }
    for (size_t i = 0; i < file.Methods.GetSize(); ++i) {
        const AbcMethodInfo& m = *file.Methods[i];
        RequireIndex(m.ReturnType, pool.Multinames.GetSize());
        for (size_t k = 0; k < m.ParamTypes.GetSize(); ++k) RequireIndex(m.ParamTypes[k], pool.Multinames.GetSize());
        Require(m.Optionals.GetSize() <= m.ParamTypes.GetSize());
        if (m.BodyIndex != -1) RequireIndex(m.BodyIndex, file.MethodBodies.GetSize());
    }
    for (size_t i = 0; i < file.Instances.GetSize(); ++i) {
        const AbcInstanceInfo& c = *file.Instances[i];
        RequireIndex(c.InstanceInit, file.Methods.GetSize());
        RequireIndex(c.ClassInit, file.Methods.GetSize());
        CheckTraits(file, c.InstanceTraits);
        CheckTraits(file, c.ClassTraits);
    }
    for (size_t i = 0; i < file.Scripts.GetSize(); ++i) {
        RequireIndex(file.Scripts[i]->Init, file.Methods.GetSize());
        CheckTraits(file, file.Scripts[i]->Traits);
    }
    for (size_t i = 0; i < file.MethodBodies.GetSize(); ++i) {
        const AbcMethodBody& body = *file.MethodBodies[i];
        RequireIndex(body.Method, file.Methods.GetSize());
        RequireInside(body.pCode, body.CodeLength);
        for (size_t k = 0; k < body.Exceptions.GetSize(); ++k) {
            RequireIndex(body.Exceptions[k].ExceptionType, pool.Multinames.GetSize());
            RequireIndex(body.Exceptions[k].VariableName, pool.Multinames.GetSize());
        }
        CheckTraits(file, body.Traits);
    }
}

// A file that owns the bytes its records point into: a script may leave values of its file where
// the VM outlives the input (its class set on the VM's global object, a function on Object's
// prototype), and a later input may run that file's code, so the bytes live as long as the file.
struct OwnedAbcFile : AbcFile {
    explicit OwnedAbcFile(const uint8_t* data, size_t size) : Bytes(data, data + size) {}
    std::vector<uint8_t> Bytes;
};

// One VM for the whole run: making its classes for every input would cost more than running it.
struct FuzzVM {
    ASStringManager Strings;
    ScriptCycleCollector Collector;
    ScriptVM VM{nullptr, Strings, Collector};
};

void RunFile(AbcFile& data)
{
    static FuzzVM* fuzz = new FuzzVM;
    ScriptVM& vm = fuzz->VM;
    if (!vm.IsReady()) return;
    vm.SetInstructionBudget(20000);
    ScriptAppDomain* domain = vm.MakeChildDomain(vm.GetDefaultDomain());
    if (!domain) return;
    ScriptAbcFile* file = vm.LoadFile(&data, domain, true);
    vm.ClearExceptionPending();
    vm.SetException(ScriptValue());
    vm.ClearExceptionPending();
    Require(vm.GetCallFrames().GetFrameCount() == 0 && vm.GetNativeDepth() == 0);
    if (file) file->Release();
    vm.DetachDomain(domain);
    domain->Release();
    // What the file made (its globals, classes and their cycles) goes before the next input.
    fuzz->Collector.ForceCollect(nullptr, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    StartUiKernelOnce();
    // An exact-size copy catches reads past the end.
    auto* owned = new OwnedAbcFile(data, size);
    Ptr<AbcFile> file = Ptr<AbcFile>::Adopt(owned);
    if (!file) return 0;
    Lo = owned->Bytes.data();
    Hi = owned->Bytes.data() + owned->Bytes.size();
    if (!AbcReader(owned->Bytes.data(), owned->Bytes.size()).ReadFile(*file)) return 0;
    CheckFile(*file);
    RunFile(*file);
    return 0;
}
