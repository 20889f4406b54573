#include "ui/player/EventId.h"

namespace Vantorium::Wqo {

uint32_t EventId::ConvertKeyCodeToAscii(uint32_t keyCode, uint8_t modifiers)
{
    const bool shift = ((modifiers & Mod_Shift) != 0) != ((modifiers & Mod_CapsLock) != 0);
    if (keyCode == 32) return ' ';
    if (keyCode >= 48 && keyCode <= 57) return shift ? uint32_t(")!@#$%^&*("[keyCode - 48]) : keyCode;
    if (keyCode >= 65 && keyCode <= 90) return shift ? keyCode : keyCode + 32;
    if (keyCode >= 96 && keyCode <= 105) return '0' + (keyCode - 96);
    static constexpr char kPad[] = {'*', '+', 0, '-', '.', '/'}; // 106 to 111; 108 is the separator
    if (keyCode >= 106 && keyCode <= 111) return uint32_t(kPad[keyCode - 106]);
    static constexpr char kPunct[] = ";=,-./`";
    static constexpr char kPunctShifted[] = ":+<_>?~";
    if (keyCode >= 186 && keyCode <= 192) return uint32_t((shift ? kPunctShifted : kPunct)[keyCode - 186]);
    static constexpr char kBrackets[] = "[\\]'";
    static constexpr char kBracketsShifted[] = "{|}\"";
    if (keyCode >= 219 && keyCode <= 222) return uint32_t((shift ? kBracketsShifted : kBrackets)[keyCode - 219]);
    return 0;
}

} // namespace Vantorium::Wqo
