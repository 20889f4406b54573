// ErrorClass: the class object of Error, of its eleven top-level subclasses and of the error
// classes of flash.errors. Calling one as a function constructs, as new does. Error's prototype is
// an error object holding Object's prototype functions and toString; a subclass's prototype gets
// its parents' members, then its instance methods, then "constructor". The VM raises its own
// errors as instances of these classes (ScriptVM::ThrowErrorInternal).
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ErrorClass : public ScriptClass {
public:
    ErrorClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    // The records in this order: Error, DefinitionError, EvalError, RangeError, ReferenceError,
    // SecurityError, SyntaxError, TypeError, URIError, VerifyError, UninitializedError,
    // ArgumentError, then flash.errors IllegalOperationError, InvalidSWFError, IOError, EOFError,
    // MemoryError, ScriptTimeoutError, StackOverflowError.
    enum Record : unsigned {
        Error,
        DefinitionError,
        EvalError,
        RangeError,
        ReferenceError,
        SecurityError,
        SyntaxError,
        TypeError,
        URIError,
        VerifyError,
        UninitializedError,
        ArgumentError,
        IllegalOperationError,
        InvalidSWFError,
        IOError,
        EOFError,
        MemoryError,
        ScriptTimeoutError,
        StackOverflowError,
        RecordCount
    };
    static const ClassTypeDesc TypeDescs[RecordCount];
    static const ClassRegistration Registrations[RecordCount];

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    ScriptObject* MakePrototype() override;
    void AddPrototypeMembers(ScriptObject& prototype) override;
};

} // namespace Vantorium::Wqo
