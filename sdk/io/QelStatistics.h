// QelStatistics: the (object kind, count) pairs a reader reports when it opens a file; the
// importer sums the counts to size its progress. The base only holds and copies the pairs: its
// AddItem refuses, so a reader fills a QelFileStatistics of its own and the importer copies it.
// The statistics own their name strings.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

#include <cstdint>

class QelStatistics {
public:
    QelStatistics() = default;
    QelStatistics(const QelStatistics&) = delete;
    // Empties this one, then appends a copy of each of the other's pairs, in order.
    QelStatistics& operator=(const QelStatistics& other);
    virtual ~QelStatistics();

    // The base adds nothing.
    virtual bool AddItem(const QelString& name, int count);

    int GetItemCount() const { return mNames.GetCount(); }
    // False, outputs untouched, for an index outside 0..count-1.
    bool GetItemPair(int index, QelString& name, int& count) const;
    // The sum of the counts, wide enough not to overflow.
    int64_t GetTotalCount() const;
    void Reset();

protected:
    // Appends a copy of the name with the count; false when the storage cannot grow.
    bool AppendItem(const QelString& name, int count);

private:
    QelArray<QelString*> mNames;
    QelArray<int> mCounts;
};

class QelFileStatistics : public QelStatistics {
public:
    using QelStatistics::operator=;
    bool AddItem(const QelString& name, int count) override { return AppendItem(name, count); }
};
