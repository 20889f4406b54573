// flash.ui.Keyboard and its key-code, key-name and function-key-string constants, with the
// keyboard toggles the host last reported. The key codes are the window layer's virtual keys
// (COMMAND, NUMPAD and NUMPAD_ENTER, which it never produces, keep their own numbers); the
// STRING_ texts are single private-use characters in UTF-8.
#include "platform/ui/PlatformKeys.h"
#include "ui/player/KeyboardState.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace KeyboardMembers {

constexpr EventConstant Constants[] = {
    {"A", nullptr, Platform::kKeyA},
    {"B", nullptr, Platform::kKeyA + 1},
    {"C", nullptr, Platform::kKeyA + 2},
    {"D", nullptr, Platform::kKeyA + 3},
    {"E", nullptr, Platform::kKeyA + 4},
    {"F", nullptr, Platform::kKeyA + 5},
    {"G", nullptr, Platform::kKeyA + 6},
    {"H", nullptr, Platform::kKeyA + 7},
    {"I", nullptr, Platform::kKeyA + 8},
    {"J", nullptr, Platform::kKeyA + 9},
    {"K", nullptr, Platform::kKeyA + 10},
    {"L", nullptr, Platform::kKeyA + 11},
    {"M", nullptr, Platform::kKeyA + 12},
    {"N", nullptr, Platform::kKeyA + 13},
    {"O", nullptr, Platform::kKeyA + 14},
    {"P", nullptr, Platform::kKeyA + 15},
    {"Q", nullptr, Platform::kKeyA + 16},
    {"R", nullptr, Platform::kKeyA + 17},
    {"S", nullptr, Platform::kKeyA + 18},
    {"T", nullptr, Platform::kKeyA + 19},
    {"U", nullptr, Platform::kKeyA + 20},
    {"V", nullptr, Platform::kKeyA + 21},
    {"W", nullptr, Platform::kKeyA + 22},
    {"X", nullptr, Platform::kKeyA + 23},
    {"Y", nullptr, Platform::kKeyA + 24},
    {"Z", nullptr, Platform::kKeyA + 25},
    {"NUMBER_0", nullptr, Platform::kKey0},
    {"NUMBER_1", nullptr, Platform::kKey0 + 1},
    {"NUMBER_2", nullptr, Platform::kKey0 + 2},
    {"NUMBER_3", nullptr, Platform::kKey0 + 3},
    {"NUMBER_4", nullptr, Platform::kKey0 + 4},
    {"NUMBER_5", nullptr, Platform::kKey0 + 5},
    {"NUMBER_6", nullptr, Platform::kKey0 + 6},
    {"NUMBER_7", nullptr, Platform::kKey0 + 7},
    {"NUMBER_8", nullptr, Platform::kKey0 + 8},
    {"NUMBER_9", nullptr, Platform::kKey0 + 9},
    {"NUMPAD_0", nullptr, Platform::kKeyPad0},
    {"NUMPAD_1", nullptr, Platform::kKeyPad0 + 1},
    {"NUMPAD_2", nullptr, Platform::kKeyPad0 + 2},
    {"NUMPAD_3", nullptr, Platform::kKeyPad0 + 3},
    {"NUMPAD_4", nullptr, Platform::kKeyPad0 + 4},
    {"NUMPAD_5", nullptr, Platform::kKeyPad0 + 5},
    {"NUMPAD_6", nullptr, Platform::kKeyPad0 + 6},
    {"NUMPAD_7", nullptr, Platform::kKeyPad0 + 7},
    {"NUMPAD_8", nullptr, Platform::kKeyPad0 + 8},
    {"NUMPAD_9", nullptr, Platform::kKeyPad0 + 9},
    {"F1", nullptr, Platform::kKeyF1},
    {"F2", nullptr, Platform::kKeyF1 + 1},
    {"F3", nullptr, Platform::kKeyF1 + 2},
    {"F4", nullptr, Platform::kKeyF1 + 3},
    {"F5", nullptr, Platform::kKeyF1 + 4},
    {"F6", nullptr, Platform::kKeyF1 + 5},
    {"F7", nullptr, Platform::kKeyF1 + 6},
    {"F8", nullptr, Platform::kKeyF1 + 7},
    {"F9", nullptr, Platform::kKeyF1 + 8},
    {"F10", nullptr, Platform::kKeyF1 + 9},
    {"F11", nullptr, Platform::kKeyF1 + 10},
    {"F12", nullptr, Platform::kKeyF1 + 11},
    {"F13", nullptr, Platform::kKeyF1 + 12},
    {"F14", nullptr, Platform::kKeyF1 + 13},
    {"F15", nullptr, Platform::kKeyF1 + 14},
    {"BACKSPACE", nullptr, Platform::kKeyBackspace},
    {"TAB", nullptr, Platform::kKeyTab},
    {"ENTER", nullptr, Platform::kKeyEnter},
    {"COMMAND", nullptr, 15},
    {"SHIFT", nullptr, Platform::kKeyShift},
    {"CONTROL", nullptr, Platform::kKeyControl},
    {"ALTERNATE", nullptr, Platform::kKeyAlt},
    {"CAPS_LOCK", nullptr, Platform::kKeyCapsLock},
    {"NUMPAD", nullptr, 21},
    {"ESCAPE", nullptr, Platform::kKeyEscape},
    {"SPACE", nullptr, Platform::kKeySpace},
    {"PAGE_UP", nullptr, Platform::kKeyPageUp},
    {"PAGE_DOWN", nullptr, Platform::kKeyPageDown},
    {"END", nullptr, Platform::kKeyEnd},
    {"HOME", nullptr, Platform::kKeyHome},
    {"LEFT", nullptr, Platform::kKeyLeft},
    {"UP", nullptr, Platform::kKeyUp},
    {"RIGHT", nullptr, Platform::kKeyRight},
    {"DOWN", nullptr, Platform::kKeyDown},
    {"INSERT", nullptr, Platform::kKeyInsert},
    {"DELETE", nullptr, Platform::kKeyDelete},
    {"NUMPAD_MULTIPLY", nullptr, Platform::kKeyPadMultiply},
    {"NUMPAD_ADD", nullptr, Platform::kKeyPadAdd},
    {"NUMPAD_ENTER", nullptr, 108},
    {"NUMPAD_SUBTRACT", nullptr, Platform::kKeyPadSubtract},
    {"NUMPAD_DECIMAL", nullptr, Platform::kKeyPadDecimal},
    {"NUMPAD_DIVIDE", nullptr, Platform::kKeyPadDivide},
    {"SEMICOLON", nullptr, Platform::kKeySemicolon},
    {"EQUAL", nullptr, Platform::kKeyEquals},
    {"COMMA", nullptr, Platform::kKeyComma},
    {"MINUS", nullptr, Platform::kKeyMinus},
    {"PERIOD", nullptr, Platform::kKeyPeriod},
    {"SLASH", nullptr, Platform::kKeySlash},
    {"BACKQUOTE", nullptr, Platform::kKeyGrave},
    {"LEFTBRACKET", nullptr, Platform::kKeyLeftBracket},
    {"BACKSLASH", nullptr, Platform::kKeyBackslash},
    {"RIGHTBRACKET", nullptr, Platform::kKeyRightBracket},
    {"QUOTE", nullptr, Platform::kKeyQuote},
    {"KEYNAME_UPARROW", "Up", 0},
    {"KEYNAME_DOWNARROW", "Down", 0},
    {"KEYNAME_LEFTARROW", "Left", 0},
    {"KEYNAME_RIGHTARROW", "Right", 0},
    {"KEYNAME_F1", "F1", 0},
    {"KEYNAME_F2", "F2", 0},
    {"KEYNAME_F3", "F3", 0},
    {"KEYNAME_F4", "F4", 0},
    {"KEYNAME_F5", "F5", 0},
    {"KEYNAME_F6", "F6", 0},
    {"KEYNAME_F7", "F7", 0},
    {"KEYNAME_F8", "F8", 0},
    {"KEYNAME_F9", "F9", 0},
    {"KEYNAME_F10", "F10", 0},
    {"KEYNAME_F11", "F11", 0},
    {"KEYNAME_F12", "F12", 0},
    {"KEYNAME_F13", "F13", 0},
    {"KEYNAME_F14", "F14", 0},
    {"KEYNAME_F15", "F15", 0},
    {"KEYNAME_F16", "F16", 0},
    {"KEYNAME_F17", "F17", 0},
    {"KEYNAME_F18", "F18", 0},
    {"KEYNAME_F19", "F19", 0},
    {"KEYNAME_F20", "F20", 0},
    {"KEYNAME_F21", "F21", 0},
    {"KEYNAME_F22", "F22", 0},
    {"KEYNAME_F23", "F23", 0},
    {"KEYNAME_F24", "F24", 0},
    {"KEYNAME_F25", "F25", 0},
    {"KEYNAME_F26", "F26", 0},
    {"KEYNAME_F27", "F27", 0},
    {"KEYNAME_F28", "F28", 0},
    {"KEYNAME_F29", "F29", 0},
    {"KEYNAME_F30", "F30", 0},
    {"KEYNAME_F31", "F31", 0},
    {"KEYNAME_F32", "F32", 0},
    {"KEYNAME_F33", "F33", 0},
    {"KEYNAME_F34", "F34", 0},
    {"KEYNAME_F35", "F35", 0},
    {"KEYNAME_INSERT", "Insert", 0},
    {"KEYNAME_DELETE", "Delete", 0},
    {"KEYNAME_HOME", "Home", 0},
    {"KEYNAME_BEGIN", "Begin", 0},
    {"KEYNAME_END", "End", 0},
    {"KEYNAME_PAGEUP", "PgUp", 0},
    {"KEYNAME_PAGEDOWN", "PgDn", 0},
    {"KEYNAME_PRINTSCREEN", "PrntScrn", 0},
    {"KEYNAME_SCROLLLOCK", "ScrlLck", 0},
    {"KEYNAME_PAUSE", "Pause", 0},
    {"KEYNAME_SYSREQ", "SysReq", 0},
    {"KEYNAME_BREAK", "Break", 0},
    {"KEYNAME_RESET", "Reset", 0},
    {"KEYNAME_STOP", "Stop", 0},
    {"KEYNAME_MENU", "Menu", 0},
    {"KEYNAME_USER", "User", 0},
    {"KEYNAME_SYSTEM", "Sys", 0},
    {"KEYNAME_PRINT", "Print", 0},
    {"KEYNAME_CLEARLINE", "ClrLn", 0},
    {"KEYNAME_CLEARDISPLAY", "ClrDsp", 0},
    {"KEYNAME_INSERTLINE", "InsLn", 0},
    {"KEYNAME_DELETELINE", "DelLn", 0},
    {"KEYNAME_INSERTCHAR", "InsChr", 0},
    {"KEYNAME_DELETECHAR", "DelChr", 0},
    {"KEYNAME_PREV", "Prev", 0},
    {"KEYNAME_NEXT", "Next", 0},
    {"KEYNAME_SELECT", "Select", 0},
    {"KEYNAME_EXECUTE", "Exec", 0},
    {"KEYNAME_UNDO", "Undo", 0},
    {"KEYNAME_REDO", "Redo", 0},
    {"KEYNAME_FIND", "Find", 0},
    {"KEYNAME_HELP", "Help", 0},
    {"KEYNAME_MODESWITCH", "ModeSw", 0},
    {"STRING_UPARROW", "\xEF\x9C\x80", 0}, // U+F700
    {"STRING_DOWNARROW", "\xEF\x9C\x81", 0}, // U+F701
    {"STRING_LEFTARROW", "\xEF\x9C\x82", 0}, // U+F702
    {"STRING_RIGHTARROW", "\xEF\x9C\x83", 0}, // U+F703
    {"STRING_F1", "\xEF\x9C\x84", 0}, // U+F704
    {"STRING_F2", "\xEF\x9C\x85", 0}, // U+F705
    {"STRING_F3", "\xEF\x9C\x86", 0}, // U+F706
    {"STRING_F4", "\xEF\x9C\x87", 0}, // U+F707
    {"STRING_F5", "\xEF\x9C\x88", 0}, // U+F708
    {"STRING_F6", "\xEF\x9C\x89", 0}, // U+F709
    {"STRING_F7", "\xEF\x9C\x8A", 0}, // U+F70A
    {"STRING_F8", "\xEF\x9C\x8B", 0}, // U+F70B
    {"STRING_F9", "\xEF\x9C\x8C", 0}, // U+F70C
    {"STRING_F10", "\xEF\x9C\x8D", 0}, // U+F70D
    {"STRING_F11", "\xEF\x9C\x8E", 0}, // U+F70E
    {"STRING_F12", "\xEF\x9C\x8F", 0}, // U+F70F
    {"STRING_F13", "\xEF\x9C\x90", 0}, // U+F710
    {"STRING_F14", "\xEF\x9C\x91", 0}, // U+F711
    {"STRING_F15", "\xEF\x9C\x92", 0}, // U+F712
    {"STRING_F16", "\xEF\x9C\x93", 0}, // U+F713
    {"STRING_F17", "\xEF\x9C\x94", 0}, // U+F714
    {"STRING_F18", "\xEF\x9C\x95", 0}, // U+F715
    {"STRING_F19", "\xEF\x9C\x96", 0}, // U+F716
    {"STRING_F20", "\xEF\x9C\x97", 0}, // U+F717
    {"STRING_F21", "\xEF\x9C\x98", 0}, // U+F718
    {"STRING_F22", "\xEF\x9C\x99", 0}, // U+F719
    {"STRING_F23", "\xEF\x9C\x9A", 0}, // U+F71A
    {"STRING_F24", "\xEF\x9C\x9B", 0}, // U+F71B
    {"STRING_F25", "\xEF\x9C\x9C", 0}, // U+F71C
    {"STRING_F26", "\xEF\x9C\x9D", 0}, // U+F71D
    {"STRING_F27", "\xEF\x9C\x9E", 0}, // U+F71E
    {"STRING_F28", "\xEF\x9C\x9F", 0}, // U+F71F
    {"STRING_F29", "\xEF\x9C\xA0", 0}, // U+F720
    {"STRING_F30", "\xEF\x9C\xA1", 0}, // U+F721
    {"STRING_F31", "\xEF\x9C\xA2", 0}, // U+F722
    {"STRING_F32", "\xEF\x9C\xA3", 0}, // U+F723
    {"STRING_F33", "\xEF\x9C\xA4", 0}, // U+F724
    {"STRING_F34", "\xEF\x9C\xA5", 0}, // U+F725
    {"STRING_F35", "\xEF\x9C\xA6", 0}, // U+F726
    {"STRING_INSERT", "\xEF\x9C\xA7", 0}, // U+F727
    {"STRING_DELETE", "\xEF\x9C\xA8", 0}, // U+F728
    {"STRING_HOME", "\xEF\x9C\xA9", 0}, // U+F729
    {"STRING_BEGIN", "\xEF\x9C\xAA", 0}, // U+F72A
    {"STRING_END", "\xEF\x9C\xAB", 0}, // U+F72B
    {"STRING_PAGEUP", "\xEF\x9C\xAC", 0}, // U+F72C
    {"STRING_PAGEDOWN", "\xEF\x9C\xAD", 0}, // U+F72D
    {"STRING_PRINTSCREEN", "\xEF\x9C\xAE", 0}, // U+F72E
    {"STRING_SCROLLLOCK", "\xEF\x9C\xAF", 0}, // U+F72F
    {"STRING_PAUSE", "\xEF\x9C\xB0", 0}, // U+F730
    {"STRING_SYSREQ", "\xEF\x9C\xB1", 0}, // U+F731
    {"STRING_BREAK", "\xEF\x9C\xB2", 0}, // U+F732
    {"STRING_RESET", "\xEF\x9C\xB3", 0}, // U+F733
    {"STRING_STOP", "\xEF\x9C\xB4", 0}, // U+F734
    {"STRING_MENU", "\xEF\x9C\xB5", 0}, // U+F735
    {"STRING_USER", "\xEF\x9C\xB6", 0}, // U+F736
    {"STRING_SYSTEM", "\xEF\x9C\xB7", 0}, // U+F737
    {"STRING_PRINT", "\xEF\x9C\xB8", 0}, // U+F738
    {"STRING_CLEARLINE", "\xEF\x9C\xB9", 0}, // U+F739
    {"STRING_CLEARDISPLAY", "\xEF\x9C\xBA", 0}, // U+F73A
    {"STRING_INSERTLINE", "\xEF\x9C\xBB", 0}, // U+F73B
    {"STRING_DELETELINE", "\xEF\x9C\xBC", 0}, // U+F73C
    {"STRING_INSERTCHAR", "\xEF\x9C\xBD", 0}, // U+F73D
    {"STRING_DELETECHAR", "\xEF\x9C\xBE", 0}, // U+F73E
    {"STRING_PREV", "\xEF\x9C\xBF", 0}, // U+F73F
    {"STRING_NEXT", "\xEF\x9D\x80", 0}, // U+F740
    {"STRING_SELECT", "\xEF\x9D\x81", 0}, // U+F741
    {"STRING_EXECUTE", "\xEF\x9D\x82", 0}, // U+F742
    {"STRING_UNDO", "\xEF\x9D\x83", 0}, // U+F743
    {"STRING_REDO", "\xEF\x9D\x84", 0}, // U+F744
    {"STRING_FIND", "\xEF\x9D\x85", 0}, // U+F745
    {"STRING_HELP", "\xEF\x9D\x86", 0}, // U+F746
    {"STRING_MODESWITCH", "\xEF\x9D\x87", 0}, // U+F747
};

// The class object: the constants' texts and numbers, and CharCodeStrings, which holds null.
class KeyboardClassObject : public ScriptClass {
public:
    static constexpr size_t Count = std::size(Constants);
    KeyboardClassObject(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits)
    {
        for (size_t i = 0; i < Count; ++i) {
            Texts[i] = Constants[i].Text;
            Numbers[i] = Constants[i].Number;
        }
    }
    static ScriptClass* Make(ScriptCycleCollector* collector, ScriptClassTraits* traits)
    {
        void* block = ScriptCollectable::AllocObject(collector, sizeof(KeyboardClassObject));
        return block ? new (block) KeyboardClassObject(collector, traits) : nullptr;
    }

    const char* Texts[Count] = {};
    uint32_t Numbers[Count] = {};
    ScriptPtr<ScriptObject> CharCodeStrings;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry ClassObjectSlots[] = {
    {"CharCodeStrings", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(KeyboardClassObject, CharCodeStrings)), 0, SlotMemberEntry::Type_Object, true)},
};

// Every constant row, then the class object's own slot.
struct ConstantTable {
    SlotMemberEntry Rows[KeyboardClassObject::Count + 1];
    constexpr ConstantTable() : Rows{}
    {
        for (size_t i = 0; i < KeyboardClassObject::Count; ++i) {
            const bool text = Constants[i].Text != nullptr;
            const size_t offset = text ? offsetof(KeyboardClassObject, Texts) + i * sizeof(const char*)
                                       : offsetof(KeyboardClassObject, Numbers) + i * sizeof(uint32_t);
            Rows[i] = {Constants[i].Name, nullptr,
                       SlotMemberEntry::Pack(uint32_t(offset), 0,
                                             text ? SlotMemberEntry::Type_ConstText : SlotMemberEntry::Type_UInt, true)};
        }
        Rows[KeyboardClassObject::Count] = ClassObjectSlots[0];
    }
};
#pragma GCC diagnostic pop
constexpr ConstantTable ClassSlots;

const KeyboardState* FirstKeyboard(ScriptVM& vm)
{
    MovieImpl* movie = vm.GetMovieRoot() ? vm.GetMovieRoot()->GetMovie() : nullptr;
    return movie ? &movie->GetKeyboardState(0) : nullptr;
}

template <uint8_t Bit> void ToggleGet(ORV_EVENT_THUNK_ARGS)
{
    const KeyboardState* keyboard = FirstKeyboard(vm);
    result.SetBool(keyboard && (keyboard->GetModifiers() & Bit) != 0);
}

void IsAccessible(ORV_EVENT_THUNK_ARGS) { result.SetBool(false); }

constexpr MethodThunkEntry ClassMethods[] = {
    {ToggleGet<KeyboardState::Mod_CapsLock>, nullptr, "capsLock", nullptr, RowGetter},
    {ToggleGet<KeyboardState::Mod_NumLock>, nullptr, "numLock", nullptr, RowGetter},
    {IsAccessible, nullptr, "isAccessible", nullptr, RowMethod(0, 0)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, KeyboardClass::Registration, vm.GetObjectTraits(), KeyboardClassObject::Make);
}

} // namespace KeyboardMembers

const ClassTypeDesc KeyboardClass::TypeDesc{FinalClass, "Keyboard", "flash.ui", &ObjectClass::TypeDesc,
                                            ClassTypeDesc::NoInterfaces};
const ClassRegistration KeyboardClass::Registration{&TypeDesc,
                                                    KeyboardMembers::Factory,
                                                    uint8_t(std::size(KeyboardMembers::ClassMethods)),
                                                    uint8_t(std::size(KeyboardMembers::ClassSlots.Rows)),
                                                    0,
                                                    0,
                                                    KeyboardMembers::ClassMethods,
                                                    KeyboardMembers::ClassSlots.Rows,
                                                    nullptr,
                                                    nullptr};

} // namespace Vantorium::Wqo
