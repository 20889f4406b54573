// QelProgress: the progress of one import or export. The importer or exporter holds it, hands it
// to its reader or writer, which advances it with Update, and completes it when the operation ends.
// Invariants: 0 <= amount <= total; total >= 0; 0 <= report step <= 1.
// Locking: the fields are guarded by the record's spin lock only while no callback is installed
// (a caller without a callback polls GetProgress from another thread during a non-blocking
// operation). With a callback installed, progress is reported on the working thread itself and
// the callback is always called without the lock held.
// Stopping: a callback that answers false, or Stop, sets the stopped flag until the next Reset.
// A stopped record ignores updates, and IsStopped is the cancel request: readers and writers that
// can end early check it after each unit of work and fail the operation.
#pragma once

#include "sdk/core/QelString.h"

#include <atomic>

class QelSpinLock;

// Answers whether to go on; receives the callback data, the percentage done (0..100) and the
// status text.
using QelProgressCallback = bool (*)(void* data, float percentage, const char* status);

class QelProgress {
public:
    QelProgress();
    ~QelProgress();
    QelProgress(const QelProgress&) = delete;
    QelProgress& operator=(const QelProgress&) = delete;

    void SetCallback(QelProgressCallback callback, void* data);
    QelProgressCallback GetCallback() const { return mCallback; }
    // A total that is not above 0 (NaN included) becomes 0.
    void SetTotal(float total);
    float GetTotal() const { return mTotal; }
    // The report step as a percentage of the total, held within 0..100.
    void SetThreshold(float percentage);
    float GetReportStep() const { return mReportStep; }
    // Amounts 0, text "", not stopped; total, step and callback stay.
    void Reset();
    // Adds the increment (negative lowers, never below 0; never above the total) and stores the
    // text (null stores ""). With a callback, calls it once the amount has grown by more than
    // step x total since the last report; a false answer stops the record. Ignored once stopped.
    void Update(float increment, const char* status);
    // Amount at the total, the text stored, then the callback's answer (true without one).
    // Neither tests nor changes the stopped flag.
    bool Complete(const char* status);
    void Stop() { mStopped.store(true, std::memory_order_relaxed); }
    bool IsStopped() const { return mStopped.load(std::memory_order_relaxed); }
    // The percentage done; the status text is copied when text is given.
    float GetProgress(QelString* text);
    // The same percentage without the lock and without the text.
    float GetPercentage() const;
    // For callers that read several fields together; both lock only while no callback is set.
    void Lock();
    void Unlock();
    // True without a callback; otherwise the callback's answer.
    bool InvokeCallback();

private:
    // The lock is taken only when there is one and no callback is installed; the choice made on
    // entry is kept for the matching release.
    bool AcquireIfUnguarded();
    void ReleaseIfTaken(bool taken);

    QelSpinLock* mLock = nullptr;
    float mAmount = 0.0f;
    float mAmountAtLastReport = 0.0f;
    float mTotal = 100.0f;
    float mReportStep = 0.01f;
    QelString mStatusText;
    QelProgressCallback mCallback = nullptr;
    void* mCallbackData = nullptr;
    std::atomic<bool> mStopped{false};
};
