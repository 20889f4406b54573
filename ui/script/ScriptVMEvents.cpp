// The VM's services for event dispatch: the native call depth, the report of an exception a
// listener left, and the cache of the event classes the player constructs.
#include "ui/script/ScriptVM.h"

#include "ui/player/ASString.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptOutputInterface.h"

#include <cstring>
#include <iterator>
#include <string>

namespace Vantorium::Wqo {

bool ScriptVM::EnterNativeCall()
{
    if (!CheckDepth()) return false;
    ++NativeDepth;
    return true;
}

void ScriptVM::ClearAndReportException()
{
    if (!ExceptionPending) return;
    ExceptionPending = false;
    ScriptValue exception;
    exception.Pick(Exception);
    // The text of the value itself (an error's toString gives its class and "Error #n"); a
    // conversion that raises again is reported by its fixed text instead.
    ASString text = ValueToString(exception);
    std::string line = "Uncaught exception: ";
    if (ExceptionPending) {
        ExceptionPending = false;
        Exception.SetUndefined();
        line += "[unprintable value]";
    } else {
        line.append(text.ToCStr(), text.GetSize());
    }
    line += "\n";
    Output(ScriptOutputInterface::Kind_Error, line.c_str());
}

ScriptClass* ScriptVM::GetCachedClass(CachedClass which)
{
    static constexpr const char* Names[] = {
        "flash.events.Event",         "flash.events.MouseEvent",     "flash.events.KeyboardEvent",
        "flash.events.FocusEvent",    "flash.events.TextEvent",      "vantorium.wqo.MouseEventEx",
        "vantorium.wqo.KeyboardEventEx", "vantorium.wqo.FocusEventEx", "vantorium.wqo.TextEventEx",
        "vantorium.wqo.GamePadAnalogEvent", "flash.events.TimerEvent", "flash.events.ProgressEvent",
        "flash.events.EventDispatcher",
    };
    static_assert(std::size(Names) == size_t(CachedClass::Count));
    ScriptPtr<ScriptClass>& slot = ClassCache[int(which)];
    if (!slot && !Unloading) {
        const char* name = Names[int(which)];
        const bool wasPending = ExceptionPending;
        ScriptClass* found = GetClassByName(name, std::strlen(name), SystemDomain.Get());
        // A lookup that failed on its own is only "not found".
        if (!wasPending) ExceptionPending = false;
        slot.SetPtr(found);
    }
    return slot.Get();
}

} // namespace Vantorium::Wqo
