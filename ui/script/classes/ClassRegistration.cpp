#include "ui/script/classes/ClassRegistration.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo {

void InterfaceMethodNotImplemented(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned,
                                   const ScriptValue*)
{
    StringBuffer text;
    text.AppendString("The method ");
    if (row.NamespaceUri && row.NamespaceUri[0]) {
        text.AppendString(row.NamespaceUri);
        text.AppendString("::");
    }
    if (row.Name && row.Name[0]) {
        text.AppendString(row.Name);
        text.AppendString("()");
    }
    text.AppendString(" is not implemented\n");
    vm.Output(ScriptOutputInterface::Kind_Warning, text.ToCStr());
}

} // namespace Vantorium::Wqo
