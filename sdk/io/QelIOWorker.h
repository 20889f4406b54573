// QelIOWorker: the thread of one non-blocking import or export. It runs the whole body of the
// operation while the owner polls: IsRunning stays true until the body has returned, and the
// body's result is read only once the thread has been joined. The owner's release steps join the
// thread, except on the thread itself (a body that releases its own reader or writer at its end):
// there the thread is left for the owner's next poll, reset or destruction.
#pragma once

#include <atomic>

class QelDocument;
class QelThread;

class QelIOWorker {
public:
    using Body = bool (*)(void* owner, QelDocument* document);

    QelIOWorker() = default;
    ~QelIOWorker() { Join(); }
    QelIOWorker(const QelIOWorker&) = delete;
    QelIOWorker& operator=(const QelIOWorker&) = delete;

    // Joins an earlier thread, then runs the body with the owner and the document on a new one.
    // False, with nothing running, when the thread cannot be started.
    bool Start(Body body, void* owner, QelDocument* document);
    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    bool HasThread() const { return mThread != nullptr; }
    // True on the worker's own thread.
    bool OnOwnThread() const;
    // Waits for the thread to end and releases it; does nothing on the worker's own thread.
    void Join();
    // Forgets the last result and the running flag; does nothing on the worker's own thread, whose
    // body is still to report.
    void Clear();
    // The result of the last body, once joined.
    bool GetResult() const { return mResult; }

private:
    struct Arguments {
        QelIOWorker* worker;
        Body body;
        void* owner;
        QelDocument* document;
    };
    static void Run(void* arguments);

    QelThread* mThread = nullptr;
    Arguments* mArguments = nullptr;
    // Written by the thread before the running flag drops; read after the join.
    bool mResult = false;
    std::atomic<bool> mRunning{false};
};
