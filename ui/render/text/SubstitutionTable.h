// SubstitutionTable: short texts (up to 20 units) that the formatter draws as an inline image
// wherever they occur. Entries sort by code units with a proper prefix before the longer text; an
// entry that is a prefix of the text looked up matches it, so a text that has an existing entry as
// its prefix cannot be added.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render::Text {

class ImageDesc;

struct Substitution {
    char16_t Text[20] = {};
    ImageDesc* Image = nullptr;
    uint8_t Length = 0;
};

class SubstitutionTable {
public:
    SubstitutionTable() : Entries(nullptr, 74) {}
    ~SubstitutionTable() { FreeSubstitutions(); }
    SubstitutionTable(const SubstitutionTable&) = delete;
    SubstitutionTable& operator=(const SubstitutionTable&) = delete;

    // An entry of the text with the image (counted), or false when it cannot be one.
    static bool MakeEntry(Substitution* out, const char16_t* text, size_t length, ImageDesc* image);
    // The key against an entry: below 0, 0 (the entry is a prefix of the key) or above 0.
    static int Compare(const char16_t* key, size_t length, const Substitution& entry);

    void AddSubstitution(const Substitution& entry);
    // The image of the entry matching the start of text, or null; no count added.
    ImageDesc* MatchSubstitution(const char16_t* text, size_t length, size_t* matched = nullptr) const;
    void RemoveSubstitutionsFor(const ImageDesc* image);
    void ResizeSubstitutions(size_t count);
    void InsertSubstitutionAt(size_t index, const Substitution& entry);
    void FreeSubstitutions();

    size_t GetCount() const { return Entries.GetSize(); }
    const Substitution& GetEntry(size_t i) const { return Entries[i]; }

private:
    size_t LowerBound(const char16_t* key, size_t length) const;

    ArrayData<Substitution> Entries;
};

} // namespace Vantorium::Render::Text
