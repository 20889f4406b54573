// ScriptVM: the ActionScript 3 virtual machine of one movie. Here it holds the operand, register
// and scope stacks, the call-frame store, the pending-exception state, the movie's string manager
// and cycle collector, the namespace pool and the VM's public namespace, and gives the value
// services the interpreter and the native classes share.
//
// Choices the rest of the VM relies on:
// - A value is four words: flag, weak pointer, primary and secondary payload.
// - ScriptObject declares each virtual operation once; besides the property operations it carries
//   GetElement, GetDescendants, FindPropertyRef, OnPropertyFound, Invoke, Enter and the length
//   query, and enumerates through GetNextPropertyName, GetNextPropertyIndex and GetNextPropertyValue.
// - ASString::Substring takes character indexes, not byte offsets.
// - The action queue's change counter starts at 1 and moves when an entry leaves a level (the
//   iterator's recycling included), not on insertion.
// - Number texts are written with std::to_chars (general format, the printing precision) and read
//   with std::from_chars, never through the process locale; the printing rules (trimmed noise
//   digits, short exponents, the fixed form down to 1e-6) apply to that text.
// - Traits flags are one table (ScriptTraits.h): 0x01 array-like or typed-vector class (inherited;
//   Array's own names stay Strings), 0x02 dynamic, 0x04 interface, 0x10 defined by script, 0x20
//   class traits, 0x40 final, 0x80 the tracer's join mark.
// - A method row's second field is its result type and its packed word is 64 bits wide; interface
//   bindings are updated by the row binder in the public namespace; the one shared body of
//   interface methods writes "The method ... is not implemented" as a warning and raises nothing.
// - A class called as a function coerces its one argument (TypeError 1034 when refused; any other
//   count is RangeError 1112); classes whose call means construction override that.
// - Calls of native methods go through Execute: the row's argument counts are checked first
//   (ArgumentError 1063), then its thunk runs.
// - ThrowErrorInternal finds its error classes through the VM's one class lookup (the default
//   domain, parents first, then the global object's registry), not from the running code's domain.
#pragma once

#include "ui/script/CallFrameStack.h"
#include "ui/script/OperandStack.h"
#include "ui/script/RegisterStack.h"
#include "ui/script/ScopeStack.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/classes/NamespaceKind.h"

#include "ui/kernel/RefCount.h"

#include <cstddef>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class ASString;
class ASStringManager;
class ScriptError;
class ScriptOutputInterface;
class NamespacePoolHandle;
class ScriptCycleCollector;
class ScriptValueArray;
class ScriptTraits;
namespace instance {
class Namespace;
}

class ScriptVM {
public:
    // The heap holds the VM's objects and stacks (null: the global heap); the string manager and
    // the collector belong to the movie and outlive the VM.
    ScriptVM(MemoryHeap* heap, ASStringManager& strings, ScriptCycleCollector& collector);
    ~ScriptVM();
    ScriptVM(const ScriptVM&) = delete;
    ScriptVM& operator=(const ScriptVM&) = delete;

    MemoryHeap* GetHeap() const { return pHeap; }
    ASStringManager& GetStringManager() const { return Strings; }
    ScriptCycleCollector& GetCollector() const { return Collector; }
    OperandStack& GetOperandStack() { return Operands; }
    RegisterStack& GetRegisterStack() { return Registers; }
    ScopeStack& GetScopeStack() { return Scopes; }
    CallFrameStack& GetCallFrames() { return Frames; }
    // The fixed namespace of kind public and empty URI.
    instance::Namespace* GetPublicNamespace() const { return pPublicNamespace; }
    NamespacePoolHandle* GetNamespacePool() const { return NamespacePool.Get(); }
    // The namespace of a kind and URI with a new reference: the public namespace for a public
    // empty URI, else the pooled one (null when memory runs out).
    instance::Namespace* MakeNamespace(NamespaceKind kind, const char* uri, size_t length);
    // Whether start-up got every block it needed.
    bool IsReady() const;

    // Where script output goes (none: dropped); set by the movie root.
    void SetOutput(ScriptOutputInterface* output) { pOutput = output; }
    void Output(int kind, const char* text);

    // ---- operand stack ----
    // Copies the value on top with a reference; false when the running area is full.
    bool Push(const ScriptValue& value);
    // Moves the top value into destination (released first).
    void PopInto(ScriptValue& destination);
    void SwapTop();
    // Appends copies of source[start..] to target, reserving once; false when memory runs out.
    static bool AppendValues(ScriptValueArray& target, size_t start, const ScriptValueArray& source);

    // ---- pending exception ----
    // The classes of the errors the VM raises.
    enum class ErrorClass {
        Error,
        ArgumentError,
        EvalError,
        RangeError,
        ReferenceError,
        TypeError,
        URIError,
        VerifyError,
        MemoryError,
    };
    bool IsExceptionPending() const { return ExceptionPending; }
    const ScriptValue& GetException() const { return Exception; }
    ErrorClass GetExceptionClass() const { return PendingClass; }
    void ClearExceptionPending() { ExceptionPending = false; }
    // Raises any value: it replaces (and releases) a pending one.
    void SetException(const ScriptValue& value);
    // Raises a numbered error of a class. The error classes themselves come with the class
    // library; until they are registered the pending value is the error's message text, and the
    // class is kept beside it.
    void ThrowErrorInternal(const ScriptError& error, ErrorClass errorClass);
    void ThrowError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::Error); }
    void ThrowArgumentError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::ArgumentError); }
    void ThrowEvalError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::EvalError); }
    void ThrowRangeError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::RangeError); }
    void ThrowReferenceError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::ReferenceError); }
    void ThrowTypeError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::TypeError); }
    void ThrowURIError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::URIError); }
    void ThrowVerifyError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::VerifyError); }

    // ---- calls ----
    // Calls a value: a thunk (5) or thunk closure (16) after the argument-count check of its row
    // (ArgumentError 1063); objects and functions (12-15) through their Call; bytecode methods
    // wait for the interpreter, so they and the kinds that are not callable raise TypeError 1006.
    // The pending flag tells whether the call raised.
    void Execute(const ScriptValue& callable, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                 const ScriptValue* argv);
    // While positive, read-only slots accept writes (the VM writing declared defaults).
    void BeginDefaultWrites() { ++DefaultWriting; }
    void EndDefaultWrites() { --DefaultWriting; }
    bool IsWritingDefaults() const { return DefaultWriting > 0; }

    // The instance traits of the classes the VM builds itself. Plain objects and prototypes get
    // Object's (none until Object is built: such objects are dynamic and have no fixed properties).
    enum class Builtin { Object, Boolean, Count };
    ScriptTraits* GetBuiltinTraits(Builtin which) const { return BuiltinTraits[int(which)].Get(); }
    void SetBuiltinTraits(Builtin which, ScriptTraits* traits);
    ScriptTraits* GetObjectTraits() const { return GetBuiltinTraits(Builtin::Object); }

    // The namespace of the language's built-in methods, and its URI.
    static constexpr const char* BuiltinNamespaceUri = "http://vantorium.halvoran/script/builtin";
    instance::Namespace* GetBuiltinNamespace() const { return pBuiltinNamespace; }

    // ---- conversions ----
    // The value's text; the empty string when the conversion failed.
    ASString ValueToString(const ScriptValue& value);

    // The built-in empty string, with a reference.
    void GetEmptyString(ASString& result) const;

private:
    MemoryHeap* pHeap;
    ASStringManager& Strings;
    ScriptCycleCollector& Collector;
    OperandStack Operands;
    RegisterStack Registers;
    ScopeStack Scopes;
    CallFrameStack Frames;
    bool ExceptionPending = false;
    ScriptValue Exception;
    ErrorClass PendingClass = ErrorClass::Error;
    Ptr<NamespacePoolHandle> NamespacePool;
    instance::Namespace* pPublicNamespace = nullptr;
    instance::Namespace* pBuiltinNamespace = nullptr;
    int DefaultWriting = 0;
    ScriptPtr<ScriptTraits> BuiltinTraits[int(Builtin::Count)];
    ScriptOutputInterface* pOutput = nullptr;
};

} // namespace Vantorium::Wqo
