// StaticTextSnapshotData: the text of a timeline's static text characters, in the order they were
// added, as scripts read and search it. Character indices count characters only: the line feeds put
// between lines are there for reading, not for counting.
#pragma once

#include "ui/kernel/String.h"
#include "ui/player/StaticTextCharacter.h"

#include <string>
#include <vector>

namespace Vantorium::Render {
class Font;
}

namespace Vantorium::Wqo {

// One glyph of a snapshot as scripts see it: its font, its place in its run, its size in pixels,
// a matrix of the character's rotation moved to the glyph's pen position, the corners of its
// bounds under that matrix (x, y four times, twips), its colour and whether it is selected.
struct SnapshotGlyphInfo {
    Render::Font* pFont = nullptr;
    uint32_t IndexInRun = 0;
    float Height = 0;
    Render::Matrix2x4 Matrix;
    float Corners[8] = {};
    uint32_t Color = 0;
    bool Selected = false;
};

class SnapshotGlyphVisitor {
public:
    virtual ~SnapshotGlyphVisitor() = default;
    virtual void Emit(const SnapshotGlyphInfo& info) = 0;
};

class StaticTextSnapshotData {
public:
    void Add(StaticTextCharacter* character);
    uint64_t GetCharCount() const { return Count; }
    // Characters start to end - 1 (one character when end <= start); line ends between two copied
    // characters only with keepLineEnds. Empty when start is out of range.
    String GetText(uint64_t start, uint64_t end, bool keepLineEnds) const;
    // The first index >= start where text matches, or -1. Line ends inside a match are skipped.
    int64_t FindText(uint64_t start, const char* utf8, bool caseSensitive) const;

    // Whether any character of [start, end) is selected.
    bool IsSelected(uint64_t start, uint64_t end) const;
    // The selected characters in order, line ends between them only with keepLineEnds.
    String GetSelectedText(bool keepLineEnds) const;
    void SetSelected(uint64_t start, uint64_t end, bool select);
    void SetSelectColor(uint32_t color);
    uint32_t GetSelectColor() const { return SelectColor; }
    // The index of the character at or nearest to a point of the parent's coordinates (twips),
    // within maxDistance; -1 when none is that near or the point misses every line.
    int64_t HitTestTextNearPos(float x, float y, float maxDistance) const;
    // Emits each counted glyph with index in [start, end), in order.
    void GetTextRunInfo(uint64_t start, uint64_t end, SnapshotGlyphVisitor* visitor) const;

private:
    struct Entry {
        Ptr<StaticTextCharacter> Character;
        uint64_t Count = 0;
    };
    std::vector<Entry> Entries;
    // Calls f(entry, first index) for each character whose span meets [start, end).
    template <typename F> void ForEachMeeting(uint64_t start, uint64_t end, F&& f) const;

    std::u16string Text; // with line feeds
    uint64_t Count = 0;
    uint32_t SelectColor = 0xFFFFFF00u;
};

} // namespace Vantorium::Wqo
