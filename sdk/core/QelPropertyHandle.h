// Names one property: a {page, id} pair with no ownership. Invalid when the page is null or the id
// is -1 (the default); id 0 is the root property of its page. Copies, comparisons and the order
// (page address, then id) work on the two fields.
#pragma once

#include <cstdint>

class QelPropertyPage;

class QelPropertyHandle {
public:
    QelPropertyHandle() = default;
    QelPropertyHandle(QelPropertyPage* page, int id) : mPage(page), mId(id) {}

    bool IsValid() const { return mPage != nullptr && mId != -1; }
    QelPropertyPage* GetPage() const { return mPage; }
    int GetId() const { return mId; }

    friend bool operator==(const QelPropertyHandle& a, const QelPropertyHandle& b)
    {
        return a.mPage == b.mPage && a.mId == b.mId;
    }
    friend bool operator!=(const QelPropertyHandle& a, const QelPropertyHandle& b) { return !(a == b); }
    friend bool operator<(const QelPropertyHandle& a, const QelPropertyHandle& b)
    {
        const auto pa = reinterpret_cast<uintptr_t>(a.mPage), pb = reinterpret_cast<uintptr_t>(b.mPage);
        return pa != pb ? pa < pb : a.mId < b.mId;
    }

private:
    QelPropertyPage* mPage = nullptr;
    int mId = -1;
};
