#include "sdk/io/QelImportBudget.h"

#include "platform/PlatformMemory.h"
#include "sdk/object/QelStatus.h"

#include <cinttypes>

uint64_t QelImportBudget::GetDefaultLimit()
{
    return Platform::GetDefaultMemoryBudget(kMinimumDefault);
}

bool QelImportBudget::Charge(uint64_t bytes)
{
    const uint64_t limit = GetLimit();
    if (mUsed > limit || bytes > limit - mUsed) {
        mExceeded = true;
        return false;
    }
    mUsed += bytes;
    return true;
}

void QelImportBudget::Restart()
{
    mUsed = 0;
    mExceeded = false;
}

void QelImportBudget::ReportExceeded(QelStatus& status) const
{
    status.SetCode(kQelStatusInsufficientMemory, "The file needs more memory than the import memory budget of %" PRIu64
                                                 " bytes",
                   GetLimit());
}

QelImportBudget::Scope::Scope(QelImportBudget& budget, bool restartWhenOutermost) : mBudget(budget)
{
    if (mBudget.mDepth++ == 0 && restartWhenOutermost) mBudget.Restart();
}
