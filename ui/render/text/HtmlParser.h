// HtmlParser: the forgiving HTML subset of text fields, appended to a styled text. Tags change the
// format of the text they enclose, block tags start paragraphs, IMG tags become one-character image
// runs. Malformed markup stops the scan and keeps what came before; nothing recurses, every loop
// consumes input, element nesting is bounded and no allocation exceeds a small multiple of the
// input. Numbers saturate instead of overflowing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render::Text {

class StyledText;
class TextFormat;
class ParagraphFormat;
class HTMLImageTagInfoArray;

class HtmlParser {
public:
    // Elements nested deeper than this are read as text containers of their parent's format.
    static constexpr size_t MaxDepth = 128;

    // False for an empty input; images null drops IMG tags.
    static bool ParseHtml(StyledText* text, const char16_t* html, size_t length, HTMLImageTagInfoArray* images,
                          bool multiline, bool condenseWhite, bool applyDisplay, const TextFormat* textFormat,
                          const ParagraphFormat* paragraphFormat);
    static bool ParseHtmlUtf8(StyledText* text, const char* html, size_t length, HTMLImageTagInfoArray* images,
                              bool multiline, bool condenseWhite, bool applyDisplay, const TextFormat* textFormat,
                              const ParagraphFormat* paragraphFormat);

    static bool IsWordChar(char16_t ch);
    // Optional sign, then decimal digits (a lone sign is 0); saturates at the 32-bit range.
    static bool ParseHtmlInt(const char16_t* s, size_t n, int32_t* out);
    // Optional sign, digits, optionally "." or "," and more digits.
    static bool ParseHtmlNumber(const char16_t* s, size_t n, double* out);
    // Hexadecimal digits only, at least one; saturates at 0xFFFFFFFF.
    static bool ParseHtmlHex(const char16_t* s, size_t n, uint32_t* out);
};

} // namespace Vantorium::Render::Text
