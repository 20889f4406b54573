// ScriptError: the record of a script error: its number and the message "Error #<number>". The
// VM's raising operations turn it into an instance of an error class.
#pragma once

#include "ui/kernel/String.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptError {
public:
    explicit ScriptError(int32_t id);

    int32_t GetId() const { return Id; }
    const String& GetMessage() const { return Message; }

    // The numbers the VM's data core raises.
    enum : int32_t { OutOfMemory = 1000 };

private:
    int32_t Id;
    String Message;
};

} // namespace Vantorium::Wqo
