#include "ui/player/StaticTextSnapshotData.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/render/text/Font.h"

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
    if (character->HasLayout()) {
        const StaticTextDef* def = static_cast<const StaticTextDef*>(character->GetCharacterDef());
        for (size_t r = 0; r < def->GetRecordCount(); ++r) {
            const StaticTextDef::TextRecord& rec = *def->GetRecord(r);
            // A record that starts again at the first record's x begins a new line.
            if (r && rec.XOffset == def->GetRecord(0)->XOffset) Text.push_back(kLineEnd);
            Render::Font* font = character->ResolveFont(rec);
            for (size_t g = 0; font && g < rec.Glyphs.GetSize(); ++g) {
                const int32_t index = rec.Glyphs[g].Index;
                const int code = index == 0xFFFF || index < 0 ? -1 : font->GetCharValue(unsigned(index));
                if (code < 0) continue;
                Text.push_back(char16_t(code));
                ++added;
            }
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

} // namespace Vantorium::Wqo
