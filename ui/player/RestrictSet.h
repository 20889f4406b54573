// RestrictSet: the characters a text field admits for input, as sorted, disjoint ranges of
// character codes. Built from a restrict text: "^" toggles exclusion, "\" takes the next character
// literally, and "-" between two characters names the range from one to the other. An empty text
// admits nothing; a text that starts by excluding starts from every 16-bit character.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/String.h"

#include <cstdint>

namespace Vantorium::Wqo {

class RestrictSet {
public:
    struct Range {
        uint64_t Start;
        uint64_t Length;
        void* Payload;
        uint64_t End() const { return Start + Length; }
    };

    RestrictSet() : Ranges(nullptr, 74) {}
    RestrictSet(const RestrictSet&) = delete;
    RestrictSet& operator=(const RestrictSet&) = delete;

    // Replaces the set by the one the text describes.
    void SetRestrict(const String& text);
    bool Contains(uint64_t ch) const;
    // Adds [start, end] (both included), merging with neighbours.
    void Add(uint64_t start, uint64_t end);
    // Removes [start, end] (both included), splitting a range that holds it.
    void Remove(uint64_t start, uint64_t end);

    size_t GetRangeCount() const { return Ranges.GetSize(); }
    const Range& GetRange(size_t i) const { return Ranges[i]; }
    const String& GetText() const { return Text; }

private:
    ArrayData<Range> Ranges;
    String Text;
};

} // namespace Vantorium::Wqo
