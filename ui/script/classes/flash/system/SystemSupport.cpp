#include "ui/script/classes/flash/system/SystemSupport.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/script/ScriptOutputInterface.h"

namespace Vantorium::Wqo {

void WriteNotImplemented(ScriptVM& vm, const char* prefix, const char* name, const char* suffix)
{
    StringBuffer text;
    text.AppendString("The method ");
    text.AppendString(prefix);
    text.AppendString(name ? name : "");
    text.AppendString(suffix);
    text.AppendString("() is not implemented\n");
    vm.Output(ScriptOutputInterface::Kind_Warning, text.ToCStr());
}

void SetNeutral(ScriptVM& vm, ScriptValue& result, Neutral value)
{
    switch (value) {
    case Neutral::None: break;
    case Neutral::False: result.SetBool(false); break;
    case Neutral::Zero: result.SetInt32(0); break;
    case Neutral::NaN: result.SetNumber(std::nan("")); break;
    case Neutral::EmptyText: result.AssignString(ASString(vm.GetStringManager())); break;
    case Neutral::Null: result.SetNull(); break;
    }
}

} // namespace Vantorium::Wqo
