#include "sdk/io/QelProgress.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelSync.h"

QelProgress::QelProgress() : mLock(QelNew<QelSpinLock>()) {}

QelProgress::~QelProgress() { QelDelete(mLock); }

void QelProgress::SetCallback(QelProgressCallback callback, void* data)
{
    mCallback = callback;
    mCallbackData = data;
}

bool QelProgress::AcquireIfUnguarded()
{
    if (mCallback || !mLock) return false;
    mLock->Acquire();
    return true;
}

void QelProgress::ReleaseIfTaken(bool taken)
{
    if (taken) mLock->Release();
}

void QelProgress::SetTotal(float total)
{
    const bool taken = AcquireIfUnguarded();
    mTotal = total > 0.0f ? total : 0.0f;
    ReleaseIfTaken(taken);
}

void QelProgress::SetThreshold(float percentage)
{
    const bool taken = AcquireIfUnguarded();
    if (!(percentage < 100.0f))
        mReportStep = 1.0f;
    else if (!(percentage > 0.0f))
        mReportStep = 0.0f;
    else
        mReportStep = percentage / 100.0f;
    ReleaseIfTaken(taken);
}

void QelProgress::Reset()
{
    const bool taken = AcquireIfUnguarded();
    mAmount = 0.0f;
    mAmountAtLastReport = 0.0f;
    mStatusText.Clear();
    mStopped.store(false, std::memory_order_relaxed);
    ReleaseIfTaken(taken);
}

void QelProgress::Update(float increment, const char* status)
{
    if (IsStopped()) return;
    const bool taken = AcquireIfUnguarded();
    mAmount += increment;
    if (!(mTotal > mAmount)) mAmount = mTotal;
    if (!(mAmount > 0.0f)) mAmount = 0.0f;
    mStatusText = status ? status : "";
    ReleaseIfTaken(taken);
    if (!mCallback) return;
    if (mAmount - mAmountAtLastReport > mReportStep * mTotal) {
        mAmountAtLastReport = mAmount;
        if (!InvokeCallback()) Stop();
    }
}

bool QelProgress::Complete(const char* status)
{
    const bool taken = AcquireIfUnguarded();
    mAmount = mTotal;
    mAmountAtLastReport = mTotal;
    mStatusText = status ? status : "";
    ReleaseIfTaken(taken);
    return InvokeCallback();
}

float QelProgress::GetProgress(QelString* text)
{
    const bool taken = AcquireIfUnguarded();
    const float percentage = GetPercentage();
    if (text) *text = mStatusText;
    ReleaseIfTaken(taken);
    return percentage;
}

float QelProgress::GetPercentage() const
{
    // A total of 0 gives NaN or infinity here; both read as done.
    const float percentage = mAmount / mTotal * 100.0f;
    if (!(percentage < 100.0f)) return 100.0f;
    if (!(percentage > 0.0f)) return 0.0f;
    return percentage;
}

void QelProgress::Lock()
{
    if (!mCallback && mLock) mLock->Acquire();
}

void QelProgress::Unlock()
{
    if (!mCallback && mLock) mLock->Release();
}

bool QelProgress::InvokeCallback()
{
    if (!mCallback) return true;
    return mCallback(mCallbackData, GetPercentage(), mStatusText.Buffer());
}
