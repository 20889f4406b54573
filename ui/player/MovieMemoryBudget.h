// MovieMemoryBudget: how many bytes one movie load may allocate on the strength of sizes the
// movie states (its body, bitmaps, fonts), and the default bound of a movie's script heap (which
// holds its ByteArrays). Loaders charge a request before they allocate for it; a refused request
// fails what asked for it with a message naming the limit. Charges are not given back during a
// load: what a movie asks for is, near enough, what its definition keeps. The movies a load
// imports share its budget.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium::Wqo {

class MovieMemoryBudget : public RefCountBase<MovieMemoryBudget, 2> {
public:
    // A quarter of the machine's physical memory, at least kMinimumDefault.
    static uint64_t GetDefaultLimit();
    static constexpr uint64_t kMinimumDefault = uint64_t(256) << 20;

    // 0: the default limit.
    explicit MovieMemoryBudget(uint64_t limit = 0) : Limit(limit != 0 ? limit : GetDefaultLimit()) {}

    uint64_t GetLimit() const { return Limit; }
    uint64_t GetUsed() const { return Used; }
    // Counts the bytes and answers true when they fit what is left; otherwise counts nothing and
    // answers false.
    bool Charge(uint64_t bytes);

private:
    uint64_t Limit;
    uint64_t Used = 0;
};

// The loader state (kStateType) by which the host sets the budget of each load (0: the default).
class MovieMemoryLimit : public State {
public:
    static constexpr uint32_t kStateType = 41;
    explicit MovieMemoryLimit(uint64_t bytes) : State(kStateType), Bytes(bytes) {}
    uint64_t Bytes;
};

} // namespace Vantorium::Wqo
