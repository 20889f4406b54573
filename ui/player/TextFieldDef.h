// TextFieldDef: the character of a DefineEditText tag, from which every text field instance is
// built, or the empty definition (id 0x10002) that script-created text fields start from.
// Lengths are twips; the colour is 0xAARRGGBB.
#pragma once

#include "ui/kernel/String.h"
#include "ui/player/CharacterDef.h"
#include "ui/player/ResourceHandle.h"

#include <cstdint>

namespace Vantorium::Wqo {

class TextFieldDef : public CharacterDef {
public:
    enum FlagsType : uint16_t {
        WordWrap = 0x0001,
        Multiline = 0x0002,
        Password = 0x0004,
        ReadOnly = 0x0008,
        AutoSize = 0x0010,
        Selectable = 0x0020,
        Border = 0x0040,
        Html = 0x0080,
        UseDeviceFont = 0x0100,
        HasLayout = 0x0200,
        AAReadability = 0x0400,
        EmptyTextDef = 0x0800,
        WasStatic = 0x1000,
    };
    enum AlignmentType : int32_t { Align_Left = 0, Align_Right = 1, Align_Center = 2, Align_Justify = 3 };

    uint32_t GetResourceTypeCode() const override { return RT_CharDef_TextField; }
    CharacterDefType GetType() const override { return TextField; }
    // A text field hit-tests and measures through its instance.
    bool DefPointTestLocal(float, float, bool, const void*) const override { return false; }
    Render::RectF GetBoundsLocal() const override { return {}; }
    Render::RectF GetRectBoundsLocal() const override { return {}; }

    // Makes this freshly built definition the one script-created text fields start from.
    void InitEmptyTextDef();

    bool IsFlag(uint16_t flag) const { return (Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { Flags = uint16_t(on ? (Flags | flag) : (Flags & ~flag)); }

    ResourceHandle FontRef;
    uint32_t FontId = 0; // 0: no font id
    String FontClass;
    Render::RectF TextRect;
    float FontHeight = 1.0f;
    uint32_t Color = 0xFF000000u;
    int32_t MaxLength = 0; // 0: no limit
    float LeftMargin = 0.0f;
    float RightMargin = 0.0f;
    float Indent = 0.0f;
    float Leading = 0.0f;
    String DefaultText; // HTML source when Html is set
    String VariableName;
    uint16_t Flags = 0;
    int32_t Alignment = Align_Left;
};

} // namespace Vantorium::Wqo
