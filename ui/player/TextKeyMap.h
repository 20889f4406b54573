// TextKeyMap: the loader state that maps keys to the text editor's actions. Entries are kept by
// key code; among entries of one key the one added last is found first, so a later, more specific
// binding (Shift+Insert) wins over an earlier one of the same key. Key codes are the player's,
// equal to the Windows virtual-key numbers the window layer translates into.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium::Wqo {

class TextKeyMap : public State {
public:
    enum KeyAction : int32_t {
        KeyAct_None = 0,
        KeyAct_EnterSelectionMode = 2,
        KeyAct_LeaveSelectionMode = 3,
        KeyAct_Left = 4,
        KeyAct_Right = 5,
        KeyAct_Up = 6,
        KeyAct_Down = 7,
        KeyAct_PageUp = 8,
        KeyAct_PageDown = 9,
        KeyAct_LineHome = 10,
        KeyAct_LineEnd = 11,
        KeyAct_PageHome = 12,
        KeyAct_PageEnd = 13,
        KeyAct_DocHome = 14,
        KeyAct_DocEnd = 15,
        KeyAct_Backspace = 16,
        KeyAct_Delete = 17,
        KeyAct_Return = 18,
        KeyAct_Copy = 19,
        KeyAct_Paste = 20,
        KeyAct_Cut = 21,
        KeyAct_SelectAll = 22,
    };
    enum Modifier : uint32_t { Mod_None = 0, Mod_Shift = 0x1, Mod_Ctrl = 0x2 };
    enum KeyEventKind : int32_t { KeyDown = 0, KeyUp = 1 };

    struct KeyMapEntry {
        int32_t Action;
        int32_t KeyCode;
        uint32_t SpecKeysMask;
        int32_t Event;
    };

    TextKeyMap() : State(StateBag::State_TextKeyMap), Entries(nullptr, 74) {}

    void AddKeyEntry(const KeyMapEntry& entry);
    // The default bindings of the desktop player.
    TextKeyMap* InitWindowsKeyMap();

    // The first entry for the key, or null.
    const KeyMapEntry* FindFirstEntry(int32_t keyCode) const;
    // The first entry of the key for the event whose modifiers are all held in specKeys.
    const KeyMapEntry* FindAction(int32_t keyCode, uint8_t specKeys, int32_t event) const;

    size_t GetEntryCount() const { return Entries.GetSize(); }

private:
    size_t LowerBound(int32_t keyCode) const;

    ArrayData<KeyMapEntry> Entries;
};

} // namespace Vantorium::Wqo
