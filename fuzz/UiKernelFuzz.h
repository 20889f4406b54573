// The UI kernel started once for the whole fuzzing run (over the malloc-based allocator).
#pragma once

#include "ui/kernel/System.h"

inline void StartUiKernelOnce()
{
    static Vantorium::System* system = new Vantorium::System();
    (void)system;
}
