#include "sdk/io/QelStatistics.h"

#include "sdk/core/QelMemory.h"

QelStatistics::~QelStatistics() { Reset(); }

QelStatistics& QelStatistics::operator=(const QelStatistics& other)
{
    if (this == &other) return *this;
    Reset();
    for (int i = 0; i < other.GetItemCount(); ++i) AppendItem(*other.mNames[i], other.mCounts[i]);
    return *this;
}

bool QelStatistics::AddItem(const QelString&, int) { return false; }

bool QelStatistics::AppendItem(const QelString& name, int count)
{
    QelString* copy = QelNew<QelString>(name);
    if (!copy) return false;
    if (mNames.Add(copy) < 0) {
        QelDelete(copy);
        return false;
    }
    if (mCounts.Add(count) < 0) {
        mNames.RemoveLast();
        QelDelete(copy);
        return false;
    }
    return true;
}

bool QelStatistics::GetItemPair(int index, QelString& name, int& count) const
{
    if (index < 0 || index >= GetItemCount()) return false;
    name = *mNames[index];
    count = mCounts[index];
    return true;
}

int64_t QelStatistics::GetTotalCount() const
{
    int64_t total = 0;
    for (int i = 0; i < mCounts.GetCount(); ++i) total += mCounts[i];
    return total;
}

void QelStatistics::Reset()
{
    for (int i = 0; i < mNames.GetCount(); ++i) QelDelete(mNames[i]);
    mNames.Clear();
    mCounts.Clear();
}
