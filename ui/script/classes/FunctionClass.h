// FunctionClass: the class Function, which describes every callable value. Its class traits keep,
// besides Function's own instance traits (function objects), the instance traits of native
// methods (thunks and their closures), of methods reached through a method table and of function
// objects wrapping a native method; each has apply, call (built-in namespace) and length, except
// the wrapping kind, which has length only. Called as a function it constructs; new Function()
// makes an empty function object and any argument is EvalError 1066. Function.prototype holds
// toString, toLocaleString, apply and call.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class FunctionClass : public ScriptClass {
public:
    FunctionClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds Function under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    ScriptObject* MakePrototype() override;
    void AddPrototypeMembers(ScriptObject& prototype) override;

    // The length of a native method's row: its maximum, or its minimum when it takes any number.
    static uint32_t GetRowLength(const MethodThunkEntry& row);
    // Whether the value is a function, and the number its "Function-" text shows: the native row
    // it runs or wraps, or the index of its bytecode method (0 for a plain function object).
    static bool GetTextIdentifier(ScriptVM& vm, const ScriptValue& value, uint64_t& out);
};

// The class traits of Function: callable values pass unchanged, the rest through the VM's class
// coercion. They keep the instance traits of the kinds of callable value.
class FunctionClassTraits : public ScriptClassTraits {
public:
    using ScriptClassTraits::ScriptClassTraits;

    enum class Variant { NativeMethod, TableMethod, ThunkFunction, Count };

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    bool Coerce(const ScriptValue& value, ScriptValue& out) override;
    ScriptNamedTraits* GetVariant(Variant which) const { return Variants[int(which)].Get(); }
    // Makes the variant traits once the class object exists; false with the VM's pending error.
    bool MakeVariants();

private:
    ScriptPtr<ScriptNamedTraits> Variants[int(Variant::Count)];
};

} // namespace Vantorium::Wqo
