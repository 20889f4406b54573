#include "ui/script/classes/Error.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo::instance {

Error::Error(ScriptCycleCollector* collector, ScriptTraits* traits, ASStringNode* name)
    : Object(collector, traits), Name(name)
{
    if (Name) Name->AddRef();
    if (ScriptVM* vm = collector->GetVM()) {
        Message = vm->GetStringManager().GetEmptyStringNode();
        Message->AddRef();
    }
}

Error::~Error()
{
    if (Message) Message->Release();
    if (Name) Name->Release();
}

void Error::InitInstance(unsigned argc, const ScriptValue* argv)
{
    ScriptVM* vm = GetCollector()->GetVM();
    if (!vm || argc == 0) return;
    ASStringNode* next = nullptr;
    if (!argv[0].IsNull()) {
        ASString text(vm->GetStringManager());
        if (!argv[0].ToString(text)) return;
        next = text.GetNode();
        next->AddRef();
    }
    if (Message) Message->Release();
    Message = next;
    int32_t number = 0;
    if (argc >= 2 && argv[1].ToInt32(number)) ErrorId = number;
}

} // namespace Vantorium::Wqo::instance
