// The font tags: DefineFont (10), DefineFont2 (48), DefineFont3 (75), DefineFontInfo (13),
// DefineFontInfo2 (62) and the compacted font (1005). A font tag becomes a FontResource under its
// id; an information tag names and codes a font defined before it. Offset tables, glyph and code
// counts and kerning records are checked against the tag's end before they are used: a table that
// does not fit leaves the font flagged as having incomplete glyph shapes, nothing is read outside
// the tag, and reading goes on with the next tag.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class FontData;
class FontDataCompactedWqo;
class LoadProcess;
class TagLoaderTable;
struct TagInfo;

// The tag loop's entries: read the id, make the font, read it, register it.
void DefineFontLoader(LoadProcess* p, const TagInfo& tag);
void DefineFontInfoLoader(LoadProcess* p, const TagInfo& tag);
void DefineCompactedFontLoader(LoadProcess* p, const TagInfo& tag);
void RegisterFontTagLoaders(TagLoaderTable* table);

// The readers, from the stream's position right after the font id to the tag's end.
void ReadDefineFont(LoadProcess* p, uint32_t tagCode, FontData* font);
void ReadDefineFontInfo(LoadProcess* p, uint32_t tagCode, FontData* font);
void ReadDefineCompactedFont(LoadProcess* p, uint64_t length, FontDataCompactedWqo* font);

} // namespace Vantorium::Wqo
