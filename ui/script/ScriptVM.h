// ScriptVM: the ActionScript 3 virtual machine of one movie. Here it holds the operand, register
// and scope stacks, the call-frame store, the pending-exception state, the movie's string manager
// and cycle collector, the namespace pool and the VM's public namespace, and gives the value
// services the interpreter and the native classes share.
//
// Where the two halves of the VM's description differ, the one that specifies the operation holds:
// - A value is four words (flag, weak, primary and secondary payload), as the description of
//   script values has it, not three payload words with numbers in the second.
// - ScriptObject declares its virtual operations once: the list of the script-object description
//   in its order, then those only the VM-services description names (GetElement, GetDescendants,
//   FindPropertyRef, OnPropertyFound, Invoke, Enter, the length query); its GetNextName,
//   GetNextNameIndex and GetNextValue are GetNextPropertyName, GetNextPropertyIndex and
//   GetNextPropertyValue.
// - ASString::Substring takes character indexes, not byte offsets.
// - The action queue's change counter starts at 1 and moves when an entry leaves a level (the
//   iterator's recycling included), as the queue's own description says, not on insertion.
#pragma once

#include "ui/script/CallFrameStack.h"
#include "ui/script/OperandStack.h"
#include "ui/script/RegisterStack.h"
#include "ui/script/ScopeStack.h"
#include "ui/script/ScriptValue.h"

#include "ui/kernel/RefCount.h"

#include <cstddef>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class ASString;
class ASStringManager;
class NamespacePoolHandle;
class ScriptCycleCollector;
class ScriptValueArray;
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
    // Whether start-up got every block it needed.
    bool IsReady() const;

    // ---- operand stack ----
    // Copies the value on top with a reference; false when the running area is full.
    bool Push(const ScriptValue& value);
    // Moves the top value into destination (released first).
    void PopInto(ScriptValue& destination);
    void SwapTop();
    // Appends copies of source[start..] to target, reserving once; false when memory runs out.
    static bool AppendValues(ScriptValueArray& target, size_t start, const ScriptValueArray& source);

    // ---- pending exception ----
    bool IsExceptionPending() const { return ExceptionPending; }
    const ScriptValue& GetException() const { return Exception; }
    void ClearExceptionPending() { ExceptionPending = false; }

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
    Ptr<NamespacePoolHandle> NamespacePool;
    instance::Namespace* pPublicNamespace = nullptr;
};

} // namespace Vantorium::Wqo
