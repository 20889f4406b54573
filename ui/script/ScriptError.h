// ScriptError: the record of a script error: its number and the message "Error #<number>",
// interned in the movie's string manager. The VM's raising operations make it the pending
// exception.
#pragma once

#include "ui/player/ASString.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptVM;

class ScriptError {
public:
    ScriptError(int32_t number, ScriptVM& vm);

    int32_t GetNumber() const { return Number; }
    const ASString& GetMessage() const { return Message; }

    // Numbers the VM's core raises.
    enum : int32_t { OutOfMemory = 1000, ObjectNotPrimitive = 1050 };

private:
    int32_t Number;
    ASString Message;
};

} // namespace Vantorium::Wqo
