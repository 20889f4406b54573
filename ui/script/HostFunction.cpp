#include "ui/script/HostFunction.h"

#include "ui/script/ExternalValueArray.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/FunctionClass.h"

#include <new>

namespace Vantorium::Wqo {

HostFunction::HostFunction(ScriptCycleCollector* collector, ScriptTraits* traits, ScriptMovieRoot& root,
                           HostFunctionHandler* handler, void* userData)
    : Function(collector, traits), pRoot(&root), pHandler(handler), pUserData(userData)
{
}

void HostFunction::Make(ScriptMovieRoot& root, HostFunctionHandler* handler, void* userData, ScriptValue& out)
{
    ScriptVM* vm = root.GetVM();
    auto* functionClass =
        vm ? static_cast<FunctionClassTraits*>(vm->GetBuiltinClassTraits(ScriptVM::Builtin::Function)) : nullptr;
    ScriptNamedTraits* traits =
        functionClass ? functionClass->GetVariant(FunctionClassTraits::Variant::ThunkFunction) : nullptr;
    void* block = traits && handler ? AllocObject(&vm->GetCollector(), sizeof(HostFunction)) : nullptr;
    if (!block) return out.SetNull();
    out.PickObject(new (block) HostFunction(&vm->GetCollector(), traits, root, handler, userData));
    out.SetObjectKind14(static_cast<ScriptObject*>(out.GetObject()));
}

void HostFunction::Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    ExternalValueArray values;
    ExternalValue converted;
    pRoot->ToExternalValue(thisValue, converted);
    if (!values.PushBack(converted)) return;
    for (unsigned i = 0; i < argc; ++i) {
        converted.Release();
        pRoot->ToExternalValue(argv[i], converted);
        if (!values.PushBack(converted)) return;
    }
    converted.Release();
    ExternalValue returned;
    HostFunctionParams params;
    params.pResult = &returned;
    params.pMovie = pRoot->GetMovie();
    params.pThis = &values[0];
    params.pValues = values.GetData();
    params.pArgs = argc ? values.GetData() + 1 : nullptr;
    params.ArgCount = uint32_t(values.GetSize() - 1);
    params.pUserData = pUserData;
    // The handler may drop the function's last script reference; it stays for the call.
    Ptr<HostFunctionHandler> handler = pHandler;
    handler->Call(params);
    if (returned.Type & ExternalValue::KeyMask) pRoot->FromExternalValue(returned, result);
    returned.Release();
    values.Resize(0);
}

void HostFunction::Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool)
{
    ScriptValue dropped;
    Invoke(thisValue, dropped, argc, argv);
}

} // namespace Vantorium::Wqo
