// StateBag: a node data's optional states in two words. Empty: both 0. One state: the first word
// is the interface object with bit 0 set, the second its data. Several: the first word is twice
// the count and the second points at a block {atomic count, pairs (interface, data)} allocated in
// the heap that holds the bag, sized for exactly its pairs. Copies of a bag copy the block (each
// pair added with mode 1); assignment shares it. A failed allocation leaves the bag as it was.
#pragma once

#include "ui/render/core/StateData.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render {

class StateBag {
public:
    struct Pair {
        StateData::Interface* pInterface = nullptr;
        void* pData = nullptr;
    };

    StateBag() = default;
    StateBag(const StateBag& other);
    StateBag& operator=(const StateBag& other);
    ~StateBag();

    size_t GetCount() const;
    bool IsEmpty() const { return Word0 == 0; }
    Pair GetAt(size_t i) const;
    // The pair of the registered interface of type; false when absent.
    bool Find(uint32_t type, Pair* out = nullptr) const;
    void* FindData(uint32_t type) const
    {
        Pair p;
        return Find(type, &p) ? p.pData : nullptr;
    }

    // Sets (or replaces) the state of the interface's type. False when a block cannot be had.
    bool SetState(StateData::Interface* iface, void* data);
    // Removes the state of the type. False when there was none or a block cannot be had.
    bool RemoveState(uint32_t type);
    // Releases every pair with mode 2 and leaves the bag as it is.
    void ReleaseNodes();

private:
    struct Block;

    static Block* NewBlock(const void* owner, size_t count);
    static void ReleaseBlock(Block* block, size_t count);
    Block* GetBlock() const { return reinterpret_cast<Block*>(Word1); }
    void Clear();
    void CopyFrom(const StateBag& other);

    uintptr_t Word0 = 0;
    uintptr_t Word1 = 0;
};

} // namespace Vantorium::Render
