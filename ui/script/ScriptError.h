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
    enum : int32_t {
        OutOfMemory = 1000,
        MethodNotImplemented = 1001,
        NotABoolean = 1004,
        CallOfNonFunction = 1006,
        InstantiationOfNonConstructor = 1007,
        NullObjectReference = 1009,
        ClassNotFound = 1014,
        CheckTypeFailed = 1034,
        CannotAssignToMethod = 1037,
        ObjectNotPrimitive = 1050,
        IllegalOverride = 1053,
        CannotCreateProperty = 1056,
        WrongArgumentCount = 1063,
        DefinitionNotFound = 1065,
        FunctionFromText = 1066,
        PropertyNotFound = 1069,
        ConstWrite = 1074,
        WriteOnlyRead = 1077,
        ArrayLengthNotInteger = 1005,
        ClassCallArgumentCount = 1112,
        NotAConstructor = 1115,
        ApplyNeedsArray = 1116,
        InterfaceMethodNotFound = 1122,
        IndexOutOfRange = 1125,
        FixedVectorLength = 1126,
        StackOverflow = 1023,
        NullArgument = 2007,
    };

private:
    int32_t Number;
    ASString Message;
};

} // namespace Vantorium::Wqo
