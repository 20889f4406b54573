#include "ui/script/AbcScriptGlobal.h"

#include "ui/script/AbcFile.h"
#include "ui/script/AbcScriptInfo.h"
#include "ui/script/AbcScriptTraits.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo {

AbcScriptGlobal::AbcScriptGlobal(ScriptCycleCollector* collector, AbcScriptTraits* traits)
    : ScriptInstance(collector, traits)
{
}

AbcScriptGlobal::~AbcScriptGlobal()
{
    if (ScriptVM* vm = GetCollector()->GetVM(); vm && Listed) vm->RemoveListedEntry(this);
}

void AbcScriptGlobal::Call(const ScriptValue&, ScriptValue&, unsigned, const ScriptValue*)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    vm.ThrowTypeError(ScriptError(ScriptError::CallOfNonFunction, vm));
}

void AbcScriptGlobal::Construct(ScriptValue&, unsigned, const ScriptValue*, bool)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    vm.ThrowTypeError(ScriptError(ScriptError::InstantiationOfNonConstructor, vm));
}

bool AbcScriptGlobal::Invoke()
{
    if (Initialised) return true;
    ScriptVM& vm = *GetCollector()->GetVM();
    auto* traits = static_cast<AbcScriptTraits*>(GetTraits());
    ScriptAbcFile& file = *traits->GetScriptFile();
    const int64_t init = file.GetData().Scripts[traits->GetScriptIndex()]->Init;
    // Held while it runs: the initialiser may drop the last outside reference.
    ScriptValue self(this);
    ScriptValue callee;
    if (!vm.CheckDepth()) return false;
    if (!vm.PushMethodFrame(file, init, traits, nullptr, self, callee, 0, nullptr, true)) return false;
    Initialised = true;
    ScriptValue ignored;
    vm.RunToCompletion(ignored);
    return !vm.IsExceptionPending();
}

} // namespace Vantorium::Wqo

