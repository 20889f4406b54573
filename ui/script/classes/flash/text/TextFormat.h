// flash.text.TextFormat: the script's record of character and paragraph formatting. It only keeps
// what scripts give it: most properties hold any value unchanged (interpreting them is the text
// field's business), the four text properties hold a String or null, and tabStops holds the very
// object assigned. A property never set reads null, which text fields take as "not specified".
#pragma once

#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class TextFormat : public Object {
public:
    // The value properties in field order; tabStops is kept apart as an object.
    enum Field : unsigned {
        Align,
        BlockIndent,
        Bullet,
        Bold,
        Color,
        Font,
        Italic,
        Indent,
        Kerning,
        Leading,
        LeftMargin,
        RightMargin,
        LetterSpacing,
        Size,
        Target,
        Underline,
        Url,
        FieldCount
    };

    TextFormat(ScriptCycleCollector* collector, ScriptTraits* traits);
    // TextFormat(font, size, color, bold, italic, underline, url, target, align, leftMargin,
    // rightMargin, indent, leading): arguments past the thirteenth are ignored.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    // Whether a property holds something other than undefined or null.
    bool IsSet(Field f) const { return !Values[f].IsUndefined() && !Values[f].IsNull(); }
    // Stores a value's text conversion into a text property (null stays null); false, property
    // unchanged, when the conversion raised.
    bool StoreText(Field f, const ScriptValue& value);

    ScriptValue Values[FieldCount];
    ScriptPtr<ScriptObject> TabStops;
};

} // namespace instance

struct TextFormatClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.text.TextFormat";
};

} // namespace Vantorium::Wqo
