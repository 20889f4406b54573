#include "ui/player/TextTagLoader.h"

#include "ui/player/LoadProcess.h"
#include "ui/player/TagLoaderTable.h"
#include "ui/player/TextFieldDef.h"

#include <cstring>

namespace Vantorium::Wqo {

void DefineEditTextLoader(LoadProcess* p, const TagInfo&)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    Ptr<TextFieldDef> def = Ptr<TextFieldDef>::Adopt(new TextFieldDef());
    if (!def) return;
    def->SetId(id);
    in.ReadRect(&def->TextRect);

    in.Align();
    const bool hasText = in.ReadBit();
    def->SetFlag(TextFieldDef::WordWrap, in.ReadBit());
    def->SetFlag(TextFieldDef::Multiline, in.ReadBit());
    def->SetFlag(TextFieldDef::Password, in.ReadBit());
    def->SetFlag(TextFieldDef::ReadOnly, in.ReadBit());
    const bool hasColor = in.ReadBit();
    const bool hasMaxLength = in.ReadBit();
    const bool hasFont = in.ReadBit();
    const bool hasFontClass = in.ReadBit();
    def->SetFlag(TextFieldDef::AutoSize, in.ReadBit());
    const bool hasLayout = in.ReadBit();
    def->SetFlag(TextFieldDef::HasLayout, hasLayout);
    def->SetFlag(TextFieldDef::Selectable, !in.ReadBit());
    def->SetFlag(TextFieldDef::Border, in.ReadBit());
    def->SetFlag(TextFieldDef::WasStatic, in.ReadBit());
    def->SetFlag(TextFieldDef::Html, in.ReadBit());
    def->SetFlag(TextFieldDef::UseDeviceFont, !in.ReadBit());

    if (hasFont) {
        def->FontId = in.ReadU16();
        ResourceHandle font;
        // An unknown id leaves the handle empty; the text field reports the missing font.
        p->GetLoadData()->GetResourceHandle(def->FontId, &font);
        def->FontRef = font;
    } else if (hasFontClass) {
        p->ReadString(&def->FontClass);
    }
    if (hasFont || hasFontClass) def->FontHeight = float(in.ReadU16());
    if (hasColor) def->Color = in.ReadRgba();
    if (hasMaxLength) def->MaxLength = in.ReadU16();
    if (hasLayout) {
        def->Alignment = in.ReadU8();
        def->LeftMargin = float(in.ReadU16());
        def->RightMargin = float(in.ReadU16());
        def->Indent = float(in.ReadS16());
        def->Leading = float(in.ReadS16());
    }
    p->ReadString(&def->VariableName);
    if (hasText) p->ReadString(&def->DefaultText);

    // A definition inside a sprite's tags is read through and dropped.
    if (p->GetTimelineIndex() == 0) p->GetLoadData()->AddResource(id, def.Get());
}

void CSMTextSettingsLoader(LoadProcess* p, const TagInfo&)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    // Flash type, grid fit and the two smoothing floats only say how; the mark is kept alone.
    in.ReadUInt(2);
    in.ReadUInt(3);
    in.Align();
    in.ReadU32();
    in.ReadU32();

    Ptr<Resource> res = Ptr<Resource>::Adopt(p->GetLoadData()->GetResource(id));
    if (!res) return;
    if (res->GetResourceTypeCode() == Resource::RT_CharDef_TextField)
        static_cast<TextFieldDef*>(res.Get())->SetFlag(TextFieldDef::AAReadability, true);
}

void RegisterTextTagLoaders(TagLoaderTable* t)
{
    t->Register(37, DefineEditTextLoader);
    t->Register(74, CSMTextSettingsLoader);
}

} // namespace Vantorium::Wqo
