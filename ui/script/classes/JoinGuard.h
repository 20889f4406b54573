// JoinGuard: marks an Array or vector as being joined into text for as long as the guard lives.
// Joining converts each element, and an element's conversion may join again (an array holding
// itself, or a long chain of nested arrays): a container already being joined further out joins
// as the empty text, and nesting deeper than the VM's call-frame limit raises Error 1023 instead
// of running the native stack out.
#pragma once

#include "ui/kernel/StringBuffer.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

#include <cstring>

namespace Vantorium::Wqo {

class JoinGuard {
public:
    static constexpr int MaxDepth = 128;
    static constexpr int32_t StackOverflow = 1023;

    JoinGuard(ScriptVM& vm, const void* container)
    {
        for (int i = 0; i < Depth && i < MaxDepth; ++i)
            if (Active[i] == container) Cycle = true;
        if (!Cycle && Depth >= MaxDepth) {
            TooDeep = true;
            vm.ThrowError(ScriptError(StackOverflow, vm));
        }
        if (Depth < MaxDepth) Active[Depth] = container;
        ++Depth;
    }
    ~JoinGuard() { --Depth; }
    JoinGuard(const JoinGuard&) = delete;
    JoinGuard& operator=(const JoinGuard&) = delete;

    // Whether the join may go on: false for a cycle (join nothing) or with Error 1023 pending.
    bool MayJoin() const { return !Cycle && !TooDeep; }
    bool IsCycle() const { return Cycle; }

    // The longest text a join builds: more separators than this raise MemoryError 1000 before
    // anything is built (an Array of length 4294967295 joins to that many commas).
    static constexpr uint64_t MaxTextBytes = uint64_t(1) << 28;
    static bool SeparatorsFit(ScriptVM& vm, uint64_t length, size_t separatorSize)
    {
        if (length <= 1 || separatorSize == 0 || (length - 1) <= MaxTextBytes / separatorSize) return true;
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return false;
    }
    // Appends count copies of the separator in one resize; false when the buffer could not grow.
    static bool AppendRepeated(StringBuffer& buffer, const char* separator, size_t separatorSize, uint64_t count)
    {
        if (count == 0 || separatorSize == 0) return true;
        const size_t old = buffer.GetSize();
        if (!buffer.Resize(old + size_t(count) * separatorSize)) return false;
        char* out = const_cast<char*>(buffer.GetData()) + old;
        for (uint64_t i = 0; i < count; ++i, out += separatorSize) std::memcpy(out, separator, separatorSize);
        return true;
    }

private:
    // One movie's script runs on one thread; each thread keeps its own chain of joins.
    static inline thread_local const void* Active[MaxDepth] = {};
    static inline thread_local int Depth = 0;
    bool Cycle = false;
    bool TooDeep = false;
};

} // namespace Vantorium::Wqo
