// A thread that runs one procedure with one argument. The object owns its thread handle, which
// Wait, Terminate or the destructor closes. A thread may start suspended, held before its
// procedure runs; a running thread cannot be suspended or stopped by force on this system, so
// Terminate of a running thread lets it run to its end on its own and reports false.
// Priorities: 1 idle, 2 lowest, 3 below normal, 4 normal, 5 above normal, 6 highest,
// 7 time critical; 0 reads as "no thread".
#pragma once

namespace Platform {
struct Thread;
} // namespace Platform

using QelThreadProc = void (*)(void* argument);

class QelThread {
public:
    QelThread(QelThreadProc procedure, void* argument, bool startSuspended);
    // Starts suspended, sets the priority, then resumes unless asked to stay suspended.
    QelThread(QelThreadProc procedure, void* argument, int priority, bool startSuspended);
    virtual ~QelThread();
    QelThread(const QelThread&) = delete;
    QelThread& operator=(const QelThread&) = delete;

    // Suspend succeeds only while the thread is still held at its start.
    bool Suspend();
    bool Resume();
    // Waits for the thread to end, then closes the handle (Terminate); false without a thread.
    bool Wait();
    // Closes the handle: true when the thread had ended, or was still held and is cancelled
    // before it runs; false for a running thread (it is detached) or without a thread.
    bool Terminate();
    // 1 while the thread runs or is held, 0 once it has ended, 2 without a thread.
    int GetState();
    int GetPriority();
    bool SetPriority(int priority);

private:
    struct Record {
        QelThreadProc procedure;
        void* argument;
        Platform::Thread* handle;
    };
    Record* mRecord = nullptr;
};
