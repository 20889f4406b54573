#include "sdk/core/QelThread.h"

#include "platform/PlatformThread.h"
#include "sdk/core/QelMemory.h"

QelThread::QelThread(QelThreadProc procedure, void* argument, bool startSuspended)
{
    mRecord = static_cast<Record*>(QelMalloc(sizeof(Record)));
    if (!mRecord) return;
    mRecord->procedure = procedure;
    mRecord->argument = argument;
    mRecord->handle = Platform::ThreadCreate(procedure, argument, startSuspended);
}

QelThread::QelThread(QelThreadProc procedure, void* argument, int priority, bool startSuspended)
    : QelThread(procedure, argument, true)
{
    SetPriority(priority);
    if (!startSuspended) Resume();
}

QelThread::~QelThread()
{
    Terminate();
    QelFreeAndClear(mRecord);
}

bool QelThread::Suspend() { return mRecord && Platform::ThreadSuspend(mRecord->handle); }

bool QelThread::Resume() { return mRecord && Platform::ThreadResume(mRecord->handle); }

bool QelThread::Wait()
{
    if (!mRecord || !mRecord->handle) return false;
    Platform::ThreadJoin(mRecord->handle);
    return Terminate();
}

bool QelThread::Terminate()
{
    if (!mRecord || !mRecord->handle) return false;
    Platform::Thread* handle = mRecord->handle;
    mRecord->handle = nullptr;
    return Platform::ThreadClose(handle);
}

int QelThread::GetState()
{
    if (!mRecord || !mRecord->handle) return 2;
    return Platform::ThreadHasEnded(mRecord->handle) ? 0 : 1;
}

int QelThread::GetPriority() { return mRecord ? Platform::ThreadGetPriority(mRecord->handle) : 0; }

bool QelThread::SetPriority(int priority)
{
    return mRecord && Platform::ThreadSetPriority(mRecord->handle, priority);
}
