// The text field tags: DefineEditText (37) becomes a TextFieldDef under its id; CSMTextSettings
// (74) marks a text definition registered before it for readability rendering. Reads past the
// tag's end give zeros, so a short tag yields zero-valued fields and nothing outside it is read.
#pragma once

namespace Vantorium::Wqo {

class LoadProcess;
class TagLoaderTable;
struct TagInfo;

void DefineEditTextLoader(LoadProcess* p, const TagInfo& tag);
void CSMTextSettingsLoader(LoadProcess* p, const TagInfo& tag);
void RegisterTextTagLoaders(TagLoaderTable* table);

} // namespace Vantorium::Wqo
