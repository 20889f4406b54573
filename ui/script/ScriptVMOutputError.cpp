// ScriptVM::OutputError: how an uncaught script error reaches the movie's log.
#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptVM.h"

#include <cstring>

namespace Vantorium::Wqo {

void ScriptVM::OutputError(const ScriptValue& value)
{
    ASString trace(Strings);
    const bool object = !value.IsUndefined() && !value.IsNull();
    if (object) {
        ASString method(Strings);
        method = "getStackTrace";
        ScriptValue nameValue(method);
        Multiname name(pPublicNamespace, nameValue);
        ScriptValue result;
        // The call may raise on its own; the error being written stays the one given.
        const ScriptValue held(value);
        const bool wasPending = ExceptionPending;
        if (CallPropertyOfValue(held, name, result, 0, nullptr) && !ExceptionPending) {
            if (!result.ToString(trace)) {
                ExceptionPending = wasPending;
                return;
            }
        }
        ExceptionPending = wasPending;
    }
    // An error without a stack answers "null": that says nothing, so its own text is written.
    const bool empty = trace.GetSize() == 0 || (trace.GetSize() == 4 && std::memcmp(trace.ToCStr(), "null", 4) == 0);
    if (object && !empty) {
        Output(ScriptOutputInterface::Kind_Error, trace.ToCStr());
        return;
    }
    ASString text(Strings);
    if (value.ToString(text)) Output(ScriptOutputInterface::Kind_Error, text.ToCStr());
}

bool ScriptVM::OutputPendingError()
{
    if (!ExceptionPending) return false;
    ExceptionPending = false;
    const ScriptValue error(Exception);
    OutputError(error);
    return true;
}

} // namespace Vantorium::Wqo
