// Threads with a start gate. A thread created suspended is held at a gate before its procedure
// runs; that is the only suspension Linux offers, so a thread that has passed the gate cannot be
// suspended, and nothing can stop a running thread by force. A handle is released exactly once by
// ThreadClose; the control block lives on until both the handle and the thread are done with it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

struct Thread;
using ThreadProc = void (*)(void* argument);

// Runs procedure(argument) on a new thread with the default stack size; null when it cannot start.
Thread* ThreadCreate(ThreadProc procedure, void* argument, bool suspended);
// The same with a stack of at least stackSize bytes (0: the default; smaller sizes are raised to
// the system's minimum).
Thread* ThreadCreate(ThreadProc procedure, void* argument, bool suspended, size_t stackSize);

// Adds a hold on the start gate: true while the thread is still waiting there, false once it has
// started (a running thread cannot be suspended).
bool ThreadSuspend(Thread* thread);
// Removes a hold; the thread starts when none is left. True also when there was nothing to remove.
bool ThreadResume(Thread* thread);

// Waits without time limit until the procedure has returned. A held thread is waited for as well.
void ThreadJoin(Thread* thread);
// True once the procedure has returned (or a thread cancelled at its gate has gone).
bool ThreadHasEnded(Thread* thread);

// Priorities on the scale 1 (idle) .. 7 (time critical), 4 being normal. The level is kept and read
// back as set; it is applied as the thread's nice value (1 -> 19 .. 4 -> 0 .. 7 -> -20) when the
// system allows it, which for levels above normal usually needs privileges.
bool ThreadSetPriority(Thread* thread, int level);
int ThreadGetPriority(Thread* thread);

// Releases the handle. A thread that has ended is reaped: true. A thread still held at its gate is
// cancelled before its procedure runs: true. A running thread is detached and keeps running to its
// end: false, since it could not be stopped.
bool ThreadClose(Thread* thread);

// The calling thread's system-wide id (never 0).
uint64_t CurrentThreadId();

// Restricts the calling thread to the processors whose bits are set in mask (bit n: processor n).
// False, and nothing changes, when no bit names an available processor.
bool SetCurrentThreadAffinity(uint64_t mask);

// Ends the calling thread, which must have been made by ThreadCreate: its stack is unwound (the
// destructors of its frames run) and it counts as ended, as if its procedure had returned.
[[noreturn]] void ExitCurrentThread();

} // namespace Platform
