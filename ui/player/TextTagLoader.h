// The text tags: DefineEditText (37) becomes a TextFieldDef and DefineText (11) or DefineText2
// (33) a StaticTextDef under its id; CSMTextSettings (74) marks a text definition registered
// before it for readability rendering. Glyph fields wider than 32 bits or glyph records running
// past the tag's end are logged and end the records. Reads past the
// tag's end give zeros, so a short tag yields zero-valued fields and nothing outside it is read.
#pragma once

namespace Vantorium::Wqo {

class LoadProcess;
class TagLoaderTable;
struct TagInfo;

void DefineTextLoader(LoadProcess* p, const TagInfo& tag);
void DefineEditTextLoader(LoadProcess* p, const TagInfo& tag);
void CSMTextSettingsLoader(LoadProcess* p, const TagInfo& tag);
void RegisterTextTagLoaders(TagLoaderTable* table);

} // namespace Vantorium::Wqo
