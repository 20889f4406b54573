// HeldBytes: the bytes a budget has granted for memory kept outside its heap (the pixels of a
// movie's images, its display objects and their render nodes), shared by the budget's keeper, who
// reads the count, and the holders, who give their bytes back on whatever thread lets them go.
// HeldCharge is one holder's share: what it took from one account, given back once.
#pragma once

#include "ui/kernel/RefCount.h"

#include <atomic>
#include <cstdint>

namespace Vantorium {

class HeldBytes : public RefCountBase<HeldBytes, 2> {
public:
    uint64_t Get() const { return Bytes.load(std::memory_order_acquire); }
    void Add(uint64_t bytes) { Bytes.fetch_add(bytes, std::memory_order_acq_rel); }
    void GiveBack(uint64_t bytes) { Bytes.fetch_sub(bytes, std::memory_order_acq_rel); }

private:
    std::atomic<uint64_t> Bytes{0};
};

class HeldCharge {
public:
    HeldCharge() = default;
    ~HeldCharge() { GiveBack(); }
    HeldCharge(const HeldCharge&) = delete;
    HeldCharge& operator=(const HeldCharge&) = delete;

    // Keeps bytes the account has counted already; a holder keeps to one account.
    void Hold(HeldBytes* account, uint64_t bytes)
    {
        if (!account) return;
        if (pAccount != account) {
            GiveBack();
            account->AddRef();
            pAccount = account;
        }
        Bytes += bytes;
    }
    // Counts more bytes on the account held, whatever the budget says (work that cannot fail
    // once it has begun); nothing without an account.
    void Count(uint64_t bytes)
    {
        if (!pAccount) return;
        pAccount->Add(bytes);
        Bytes += bytes;
    }
    void GiveBack()
    {
        if (!pAccount) return;
        pAccount->GiveBack(Bytes);
        pAccount->Release();
        pAccount = nullptr;
        Bytes = 0;
    }
    HeldBytes* GetAccount() const { return pAccount; }

private:
    HeldBytes* pAccount = nullptr; // counted
    uint64_t Bytes = 0;
};

} // namespace Vantorium
