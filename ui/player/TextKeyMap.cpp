#include "ui/player/TextKeyMap.h"

namespace Vantorium::Wqo {

namespace {

using Map = TextKeyMap;

constexpr Map::KeyMapEntry kWindowsKeys[] = {
    {Map::KeyAct_EnterSelectionMode, 16, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_LeaveSelectionMode, 16, Map::Mod_None, Map::KeyUp},
    {Map::KeyAct_Up, 38, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_Down, 40, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_Left, 37, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_Right, 39, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_PageUp, 33, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_PageDown, 34, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_LineHome, 36, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_LineEnd, 35, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_PageHome, 33, Map::Mod_Ctrl, Map::KeyDown},
    {Map::KeyAct_PageEnd, 34, Map::Mod_Ctrl, Map::KeyDown},
    {Map::KeyAct_DocHome, 36, Map::Mod_Ctrl, Map::KeyDown},
    {Map::KeyAct_DocEnd, 35, Map::Mod_Ctrl, Map::KeyDown},
    {Map::KeyAct_Backspace, 8, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_Delete, 46, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_Return, 13, Map::Mod_None, Map::KeyDown},
    {Map::KeyAct_Copy, 67, Map::Mod_Ctrl, Map::KeyDown},
    {Map::KeyAct_Copy, 45, Map::Mod_Ctrl, Map::KeyDown},
    {Map::KeyAct_Paste, 86, Map::Mod_Ctrl, Map::KeyDown},
    {Map::KeyAct_Paste, 45, Map::Mod_Shift, Map::KeyDown},
    {Map::KeyAct_Cut, 88, Map::Mod_Ctrl, Map::KeyDown},
    {Map::KeyAct_Cut, 46, Map::Mod_Shift, Map::KeyDown},
    {Map::KeyAct_SelectAll, 65, Map::Mod_Ctrl, Map::KeyDown},
};

} // namespace

size_t TextKeyMap::LowerBound(int32_t keyCode) const
{
    size_t lo = 0, hi = Entries.GetSize();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (Entries[mid].KeyCode < keyCode) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

void TextKeyMap::AddKeyEntry(const KeyMapEntry& entry) { Entries.InsertAt(LowerBound(entry.KeyCode), entry); }

TextKeyMap* TextKeyMap::InitWindowsKeyMap()
{
    for (const KeyMapEntry& e : kWindowsKeys) AddKeyEntry(e);
    return this;
}

const TextKeyMap::KeyMapEntry* TextKeyMap::FindFirstEntry(int32_t keyCode) const
{
    const size_t i = LowerBound(keyCode);
    return i < Entries.GetSize() && Entries[i].KeyCode == keyCode ? &Entries[i] : nullptr;
}

const TextKeyMap::KeyMapEntry* TextKeyMap::FindAction(int32_t keyCode, uint8_t specKeys, int32_t event) const
{
    for (size_t i = LowerBound(keyCode); i < Entries.GetSize() && Entries[i].KeyCode == keyCode; ++i) {
        const KeyMapEntry& e = Entries[i];
        if (e.Event == event && (specKeys & e.SpecKeysMask) == e.SpecKeysMask) return &e;
    }
    return nullptr;
}

} // namespace Vantorium::Wqo
