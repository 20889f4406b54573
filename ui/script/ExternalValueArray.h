// ExternalValueArray: a growable array of host values from the global heap. Growing past the
// capacity reserves size + size/4, shrinking below half of it reserves exactly the new size, and
// capacities are multiples of 4; values cut off are released last to first.
#pragma once

#include "ui/script/ExternalValue.h"

#include <cstddef>

namespace Vantorium::Wqo {

class ExternalValueArray {
public:
    ExternalValueArray() = default;
    ~ExternalValueArray();
    ExternalValueArray(const ExternalValueArray&) = delete;
    ExternalValueArray& operator=(const ExternalValueArray&) = delete;

    size_t GetSize() const { return Size; }
    size_t GetCapacity() const { return Capacity; }
    ExternalValue* GetData() { return pData; }
    ExternalValue& operator[](size_t i) { return pData[i]; }
    // False when memory ran out (nothing changed then).
    bool Resize(size_t size);
    bool PushBack(const ExternalValue& value);

private:
    bool Reserve(size_t capacity);

    ExternalValue* pData = nullptr;
    size_t Size = 0;
    size_t Capacity = 0;
};

} // namespace Vantorium::Wqo
