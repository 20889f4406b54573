#include "ui/player/StaticTextSnapshotData.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/render/text/Font.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/LineGlyphCursor.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Wqo {

namespace {

constexpr char16_t kLineEnd = 10;

char16_t Fold(char16_t c, bool caseSensitive)
{
    return !caseSensitive && c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

} // namespace

void StaticTextSnapshotData::Add(StaticTextCharacter* character)
{
    uint64_t added = 0;
    const Render::Text::GlyphRunBuilder& runs = character->GetRuns();
    for (size_t r = 0; r < runs.GetRunCount(); ++r) {
        const Render::Text::LineRecord* run = runs.GetRun(r);
        // A run that starts again at the first run's x begins a new line.
        if (r && run->GetOffsetX() == runs.GetRun(0)->GetOffsetX()) Text.push_back(kLineEnd);
        for (Render::Text::LineGlyphCursor c(run, nullptr); !c.IsAtEnd(); c.NextGlyph()) {
            // The runs count exactly the glyphs whose font knows their character.
            if (!c.GetGlyph().CharCount()) continue;
            Render::Font* font = c.GetFontHandle() ? c.GetFontHandle()->GetFont() : nullptr;
            const int code = font ? font->GetCharValue(c.GetGlyph().Index) : -1;
            Text.push_back(char16_t(code < 0 ? 0xFFFD : code));
            ++added;
        }
    }
    Entries.push_back({Ptr<StaticTextCharacter>(character), added});
    Count += added;
}

String StaticTextSnapshotData::GetText(uint64_t start, uint64_t end, bool keepLineEnds) const
{
    if (end <= start) end = start + 1;
    std::u16string out;
    uint64_t index = 0;
    bool pendingLineEnd = false;
    for (char16_t c : Text) {
        if (index >= end) break;
        if (c == kLineEnd) {
            pendingLineEnd = !out.empty();
            continue;
        }
        if (index >= start) {
            if (pendingLineEnd && keepLineEnds) out.push_back(kLineEnd);
            out.push_back(c);
        }
        pendingLineEnd = false;
        ++index;
    }
    String result;
    if (!out.empty()) result.AppendString(out.data(), intptr_t(out.size()));
    return result;
}

int64_t StaticTextSnapshotData::FindText(uint64_t start, const char* utf8, bool caseSensitive) const
{
    std::u16string needle;
    for (const char* p = utf8; *p;) needle.push_back(char16_t(UTF8Util::DecodeNextChar(&p)));
    uint64_t index = 0;
    for (size_t at = 0; at < Text.size(); ++at) {
        if (Text[at] == kLineEnd) continue;
        if (index >= start) {
            size_t i = at, n = 0;
            while (n < needle.size() && i < Text.size()) {
                if (Text[i] == kLineEnd) {
                    ++i;
                    continue;
                }
                if (Fold(Text[i], caseSensitive) != Fold(needle[n], caseSensitive)) break;
                ++i, ++n;
            }
            if (n == needle.size()) return int64_t(index);
        }
        ++index;
    }
    return -1;
}

template <typename F> void StaticTextSnapshotData::ForEachMeeting(uint64_t start, uint64_t end, F&& f) const
{
    uint64_t first = 0;
    for (const Entry& e : Entries) {
        if (first < end && start < first + e.Count) f(e, first);
        first += e.Count;
    }
}

bool StaticTextSnapshotData::IsSelected(uint64_t start, uint64_t end) const
{
    bool found = false;
    ForEachMeeting(start, end, [&](const Entry& e, uint64_t first) {
        if (!e.Character->HasHighlighter()) return;
        const uint64_t from = start > first ? start - first : 0;
        const uint64_t to = std::min(end - first, e.Count);
        for (uint64_t i = from; i < to && !found; ++i) found = e.Character->IsCharSelected(i);
    });
    return found;
}

String StaticTextSnapshotData::GetSelectedText(bool keepLineEnds) const
{
    // Which counted characters are selected, in snapshot order.
    std::vector<uint8_t> selected(size_t(Count), 0);
    uint64_t first = 0;
    for (const Entry& e : Entries) {
        for (uint64_t i = 0; e.Character->HasHighlighter() && i < e.Count; ++i)
            selected[size_t(first + i)] = e.Character->IsCharSelected(i);
        first += e.Count;
    }
    std::u16string out;
    uint64_t index = 0;
    bool pendingLineEnd = false, previousSelected = false;
    for (char16_t c : Text) {
        if (c == kLineEnd) {
            pendingLineEnd = true;
            continue;
        }
        const bool on = index < selected.size() && selected[size_t(index)];
        if (on) {
            if (pendingLineEnd && previousSelected && keepLineEnds) out.push_back(kLineEnd);
            out.push_back(c);
        }
        previousSelected = on;
        pendingLineEnd = false;
        ++index;
    }
    String result;
    if (!out.empty()) result.AppendString(out.data(), intptr_t(out.size()));
    return result;
}

void StaticTextSnapshotData::SetSelected(uint64_t start, uint64_t end, bool select)
{
    if (end <= start) return;
    ForEachMeeting(start, end, [&](const Entry& e, uint64_t first) {
        const uint64_t offset = start > first ? start - first : 0;
        const uint64_t count = std::min(end - first, e.Count) - offset;
        e.Character->SetSelectColor(SelectColor);
        e.Character->SetCharsSelected(offset, count, select, e.Count);
    });
}

void StaticTextSnapshotData::SetSelectColor(uint32_t color)
{
    SelectColor = color;
    for (const Entry& e : Entries)
        if (e.Character->HasHighlighter()) e.Character->SetSelectColor(color);
}

int64_t StaticTextSnapshotData::HitTestTextNearPos(float x, float y, float maxDistance) const
{
    const Entry* best = nullptr;
    uint64_t bestFirst = 0, first = 0;
    float bestX = 0, bestY = 0, bestDistance = maxDistance;
    for (const Entry& e : Entries) {
        const StaticTextCharacter* c = e.Character.Get();
        const auto* def = static_cast<const StaticTextDef*>(c->GetCharacterDef());
        // Into record coordinates: the object's matrix after the text matrix.
        Render::Matrix2x4 full, inverse;
        full.SetToProduct(def->TextMatrix, c->GetMatrix());
        inverse.SetInverse(full);
        float px = 0, py = 0;
        inverse.TransformPoint(x, y, &px, &py);
        const Render::RectF& b = c->GetLayoutBounds();
        if (px >= b.x1 && px <= b.x2 && py >= b.y1 && py <= b.y2) {
            best = &e;
            bestFirst = first;
            bestX = px;
            bestY = py;
            break;
        }
        const float cx = std::clamp(px, b.x1, b.x2), cy = std::clamp(py, b.y1, b.y2);
        const float d = std::hypot(px - cx, py - cy);
        if (d < bestDistance) {
            best = &e;
            bestFirst = first;
            bestX = cx;
            bestY = cy;
            bestDistance = d;
        }
        first += e.Count;
    }
    if (!best) return -1;
    const int64_t at = best->Character->CharAtPoint(bestX, bestY);
    return at < 0 ? -1 : int64_t(bestFirst) + at;
}

void StaticTextSnapshotData::GetTextRunInfo(uint64_t start, uint64_t end, SnapshotGlyphVisitor* visitor) const
{
    if (!visitor || end <= start) return;
    uint64_t first = 0;
    for (const Entry& e : Entries) {
        if (first >= end) break;
        const StaticTextCharacter* c = e.Character.Get();
        const Render::Matrix2x4& m = c->GetMatrix();
        // The character's rotation at unit scale.
        const float angle = std::atan2(m.M[1][0], m.M[0][0]);
        const float cosA = std::cos(angle), sinA = std::sin(angle);
        const Render::RectF& bounds = c->GetLayoutBounds();
        const Render::Text::GlyphRunBuilder& runs = c->GetRuns();
        for (size_t r = 0; r < runs.GetRunCount(); ++r) {
            const Render::Text::LineRecord* run = runs.GetRun(r);
            // The pen starts on the run's record pen: its origin and base line in record coordinates.
            float pen = float(run->GetOffsetX()) + bounds.x1;
            const float baseline = float(run->GetOffsetY()) + bounds.y1 + run->GetBaselineF();
            uint64_t index = first + uint64_t(std::max<int64_t>(run->GetTextPos(), 0));
            uint32_t inRun = 0;
            for (Render::Text::LineGlyphCursor g(run, nullptr); !g.IsAtEnd(); g.NextGlyph()) {
                const Render::Text::LineGlyph& glyph = g.GetGlyph();
                if (glyph.CharCount() && index >= start && index < end) {
                    SnapshotGlyphInfo info;
                    info.pFont = g.GetFontHandle() ? g.GetFontHandle()->GetFont() : nullptr;
                    info.IndexInRun = inRun++;
                    info.Height = glyph.PixelSize();
                    info.Matrix.M[0][0] = cosA;
                    info.Matrix.M[0][1] = -sinA;
                    info.Matrix.M[1][0] = sinA;
                    info.Matrix.M[1][1] = cosA;
                    info.Matrix.M[0][3] = m.Tx() + pen;
                    info.Matrix.M[1][3] = m.Ty() + baseline;
                    if (info.pFont) {
                        Render::GlyphBox box;
                        info.pFont->GetGlyphBounds(glyph.Index, &box);
                        const float scale = info.Height * 20.0f / 1024.0f;
                        const float xs[4] = {box.X1, box.X2, box.X2, box.X1}, ys[4] = {box.Y1, box.Y1, box.Y2, box.Y2};
                        for (int k = 0; k < 4; ++k)
                            info.Matrix.TransformPoint(xs[k] * scale, ys[k] * scale, &info.Corners[2 * k],
                                                       &info.Corners[2 * k + 1]);
                    }
                    info.Color = g.Color;
                    info.Selected = IsSelected(index, index + 1);
                    visitor->Emit(info);
                }
                index += glyph.CharCount();
                pen += float(glyph.SignedAdvance());
            }
        }
        first += e.Count;
    }
}

} // namespace Vantorium::Wqo
