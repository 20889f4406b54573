// AbcConstPool: the constant pool of an ABC block. Integers, namespaces and multinames are copied
// out; doubles, strings and namespace sets stay in the block and are kept as positions (a string
// and a set at their length or count field). Every pool holds its implicit entry 0: 0, 0.0, the
// empty string, the default namespace, no set, the any name. A pool read from a valid block has
// every index it holds checked against the pools it refers to.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/AbcMultiname.h"
#include "ui/script/AbcNamespace.h"
#include "ui/script/AbcSlice.h"

#include <cstdint>
#include <cstring>

namespace Vantorium::Wqo {

class AbcConstPool {
public:
    static constexpr uint32_t StatId = 339;

    // Empties every pool (entry 0 included).
    void Clear();

    // The bytes of a string entry (a position at its length field).
    static AbcSlice GetString(const uint8_t* entry);
    // The double of an index; 0.0 for entry 0 and for an index beyond the pool.
    // Inline: the interpreter's pushdouble reads it on every run.
    double GetDouble(uint32_t index) const
    {
        if (index == 0 || index >= DoubleCount) return 0.0;
        double value;
        std::memcpy(&value, pDoubles + 8 * size_t(index - 1), sizeof value);
        return value;
    }

    // Entries in the double pool, entry 0 included (0 before a block was read).
    uint32_t DoubleCount = 0;
    // Where entry 1 starts in the block.
    const uint8_t* pDoubles = nullptr;
    ArrayData<int32_t> Ints{nullptr, StatId};
    ArrayData<uint32_t> UInts{nullptr, StatId};
    ArrayData<const uint8_t*> Strings{nullptr, StatId};
    ArrayData<AbcNamespace> Namespaces{nullptr, StatId};
    ArrayData<const uint8_t*> NamespaceSets{nullptr, StatId};
    ArrayData<AbcMultiname> Multinames{nullptr, StatId};
    AbcNamespace DefaultNamespace;
};

} // namespace Vantorium::Wqo
