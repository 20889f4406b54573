// ScriptWorkMeter: counts the steps of one native operation whose work grows with its input and
// asks the VM every ScriptVM::NativeWorkStride steps whether the running entry may go on, so a
// split, join or sort of a huge input ends at the script time limit as a script loop does. The
// count lives in the meter: an ordinary step is one decrement and one compare. A meter made with
// no entry running (the host called the native itself) opens one for its life, so such a call is
// bounded as a script's entry is and the script it calls back runs under the same limit.
#pragma once

#include "ui/script/ScriptVM.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptWorkMeter {
public:
    explicit ScriptWorkMeter(ScriptVM& vm) : VM(vm), OwnsEntry(vm.OpenNativeEntry()) {}
    ~ScriptWorkMeter()
    {
        if (OwnsEntry) VM.CloseNativeEntry();
    }
    ScriptWorkMeter(const ScriptWorkMeter&) = delete;
    ScriptWorkMeter& operator=(const ScriptWorkMeter&) = delete;

    // Counts steps (a step of larger work may count as many); true once the time limit or the
    // instruction budget ended the operation, with Error 1502 pending: the caller stops then.
    bool Step(uint32_t steps = 1)
    {
        if (Left > steps) {
            Left -= steps;
            return false;
        }
        Left = ScriptVM::NativeWorkStride;
        return Stopped = VM.NativeWorkRanOut();
    }
    // Whether a step has answered true.
    bool HasStopped() const { return Stopped; }

private:
    ScriptVM& VM;
    uint32_t Left = ScriptVM::NativeWorkStride;
    bool Stopped = false;
    const bool OwnsEntry;
};

} // namespace Vantorium::Wqo
