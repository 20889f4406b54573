#include "sdk/io/QelIOWorker.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelThread.h"

namespace {

// The worker whose body runs on this thread, if any.
thread_local const QelIOWorker* tCurrentWorker = nullptr;

} // namespace

bool QelIOWorker::Start(Body body, void* owner, QelDocument* document)
{
    Join();
    mArguments = static_cast<Arguments*>(QelMalloc(sizeof(Arguments)));
    if (mArguments) {
        *mArguments = Arguments{this, body, owner, document};
        mResult = false;
        mRunning.store(true, std::memory_order_release);
        mThread = QelNew<QelThread>(&QelIOWorker::Run, mArguments, false);
    }
    // A thread object whose system thread could not be made has no handle.
    if (mThread && mThread->GetState() != 2) return true;
    QelDelete(mThread);
    mThread = nullptr;
    QelFree(mArguments);
    mArguments = nullptr;
    mRunning.store(false, std::memory_order_release);
    return false;
}

void QelIOWorker::Run(void* arguments)
{
    const Arguments* args = static_cast<const Arguments*>(arguments);
    QelIOWorker* worker = args->worker;
    tCurrentWorker = worker;
    worker->mResult = args->body(args->owner, args->document);
    tCurrentWorker = nullptr;
    worker->mRunning.store(false, std::memory_order_release);
}

bool QelIOWorker::OnOwnThread() const { return tCurrentWorker == this; }

void QelIOWorker::Join()
{
    if (!mThread || OnOwnThread()) return;
    mThread->Wait();
    QelDelete(mThread);
    mThread = nullptr;
    QelFree(mArguments);
    mArguments = nullptr;
}

void QelIOWorker::Clear()
{
    if (OnOwnThread()) return;
    mResult = false;
    mRunning.store(false, std::memory_order_release);
}
