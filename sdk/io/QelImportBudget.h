// QelImportBudget: how many bytes one import may allocate on the strength of counts and sizes that
// a file states (inflated arrays, blobs, extracted package entries). Readers charge a request
// before they allocate for it; a request past the limit is refused and leaves the budget exceeded,
// so the read fails with the status ReportExceeded writes. Charges are not given back during an
// import: what a file asked for is, near enough, what the scene it becomes will hold.
// The budget of an import lives in its IO settings, so packages read through inner importers with
// the same settings share it; the outermost import starts it afresh (see Scope).
#pragma once

#include <cstdint>

class QelStatus;

class QelImportBudget {
public:
    // A quarter of the machine's physical memory, at least kMinimumDefault.
    static uint64_t GetDefaultLimit();
    static constexpr uint64_t kMinimumDefault = uint64_t(256) << 20;

    QelImportBudget() = default;

    // 0 restores the default.
    void SetLimit(uint64_t bytes) { mLimit = bytes; }
    uint64_t GetLimit() const { return mLimit != 0 ? mLimit : GetDefaultLimit(); }
    uint64_t GetUsed() const { return mUsed; }
    // True once a charge was refused since the import started.
    bool IsExceeded() const { return mExceeded; }

    // Counts the bytes and answers true when they fit what is left; otherwise counts nothing,
    // marks the budget exceeded and answers false.
    bool Charge(uint64_t bytes);
    // Forgets what was charged and any refusal.
    void Restart();
    // kQelStatusInsufficientMemory with a message naming the limit.
    void ReportExceeded(QelStatus& status) const;

    // One import working with the budget: the outermost scope that asks for it starts the budget
    // afresh, imports opened inside it (packages) keep counting.
    class Scope {
    public:
        Scope(QelImportBudget& budget, bool restartWhenOutermost);
        ~Scope() { --mBudget.mDepth; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QelImportBudget& mBudget;
    };

private:
    uint64_t mLimit = 0;
    uint64_t mUsed = 0;
    int mDepth = 0;
    bool mExceeded = false;
};
