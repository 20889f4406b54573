#include "ui/script/AbcClass.h"

#include "ui/script/AbcClassTraits.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcInstanceInfo.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptBytecodeTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

#include <algorithm>
#include <new>

namespace Vantorium::Wqo {

AbcClass::AbcClass(ScriptCycleCollector* collector, AbcClassTraits* traits) : ScriptClass(collector, traits)
{
    traits->ClearSlots(this);
}

AbcClass::~AbcClass()
{
    if (Traits) Traits->ReleaseSlotValues(this);
}

AbcClass* AbcClass::Make(ScriptCycleCollector* collector, AbcClassTraits* traits)
{
    const size_t size = std::max<size_t>(sizeof(AbcClass), traits->GetInstanceSize());
    void* block = AllocObject(collector, size);
    return block ? new (block) AbcClass(collector, traits) : nullptr;
}

void AbcClass::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptClass::ForEachChild(collector, visitor);
    if (Traits) Traits->ForEachSlotChild(collector, this, visitor);
}

void AbcClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptNamedTraits* instanceTraits = GetInstanceTraits();
    if (instanceTraits && instanceTraits->IsInterface()) {
        vm.ThrowTypeError(ScriptError(ScriptError::NotAConstructor, vm));
        return;
    }
    if (instanceTraits) instanceTraits->MakeObject(result);
    if (!instanceTraits || !result.IsObjectKind() || !result.GetObject()) {
        if (!vm.IsExceptionPending())
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    auto* traits = static_cast<ScriptBytecodeTraits*>(instanceTraits);
    ScriptAbcFile& file = *traits->GetFile();
    const int64_t init = file.GetData().Instances[traits->GetClassIndex()]->InstanceInit;
    const ScriptValue self(result);
    ScriptValue callee;
    if (!vm.PushMethodFrame(file, init, traits, traits->GetSavedScope(), self, callee, argc, argv, false, &self))
        return;
    if (!flag) vm.RunToCompletion(result);
}

void AbcClass::CallInitialiser(const ScriptValue& object, unsigned argc, const ScriptValue* argv, bool push)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    auto* traits = static_cast<ScriptBytecodeTraits*>(GetInstanceTraits());
    if (!traits) return;
    ScriptAbcFile& file = *traits->GetFile();
    const int64_t init = file.GetData().Instances[traits->GetClassIndex()]->InstanceInit;
    ScriptValue callee;
    if (!vm.PushMethodFrame(file, init, traits, traits->GetSavedScope(), object, callee, argc, argv, true)) return;
    if (!push) {
        ScriptValue ignored;
        vm.RunToCompletion(ignored);
    }
}

} // namespace Vantorium::Wqo
