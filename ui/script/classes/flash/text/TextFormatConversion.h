// The conversions between a script TextFormat and the text engine's character and paragraph
// formats, which text fields use for their default formats, getTextFormat and setTextFormat.
// Script values are interpreted here and clamped to what the engine stores: margins, indents and
// leading to 720 pixels, letter spacing to 720 pixels (kept in twips), sizes to 127 points.
#pragma once

namespace Vantorium::Render::Text {
class TextFormat;
class ParagraphFormat;
} // namespace Vantorium::Render::Text

namespace Vantorium::Wqo {

class ScriptVM;
namespace instance {
class TextFormat;
}

// The most tab stops taken from a script's list; the rest are dropped, so a huge sparse Array
// never asks for memory by its length.
inline constexpr unsigned MaxScriptTabStops = 1024;

// Fills fresh engine records from the properties that are set (neither undefined nor null); the
// others stay absent. False when converting a property raised a script error.
bool ScriptToEngineFormats(ScriptVM& vm, const instance::TextFormat& in, Render::Text::TextFormat& text,
                           Render::Text::ParagraphFormat& para);
// Assigns all eighteen properties from the engine records; an absent field gives null.
void EngineToScriptFormats(ScriptVM& vm, const Render::Text::TextFormat& text,
                           const Render::Text::ParagraphFormat& para, instance::TextFormat& out);

} // namespace Vantorium::Wqo
