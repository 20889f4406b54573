// The flag words of display objects, in one place: the 16-bit state word every display object
// carries and the 32-bit word interactive objects keep their input state in.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

enum DisplayObjectStateFlags : uint16_t {
    DOState_TimelinePlaced = 0x0001, // placed by a timeline or the movie root
    DOState_Unnamed = 0x0002,        // the name was made up by the player
    DOState_Changed4 = 0x0004,       // drawing changed (cleared by ResetStateBits)
    DOState_Changed8 = 0x0008,
    DOState_PendingRemoval = 0x0010, // unload started
    DOState_ScriptDirty = 0x0020,    // a script moved it: the timeline leaves its transform alone
    DOState_ScriptError = 0x0040,    // script code run for it threw; the advance skips it
    DOState_ScriptPeer = 0x0100,     // has a script peer
    DOState_InteractiveContainer = 0x0400,
    DOState_MovieClip = 0x0800, // timelines that frame navigation may move
    DOState_Unloaded = 0x1000,
    DOState_TopmostLevel = 0x8000, // drawn above the whole movie; swaps refuse it
};

enum InteractiveObjectFlags : uint32_t {
    IOFlag_RemovalMask = 0x0000000C, // being removed
    IOFlag_Enabled = 0x00000010,
    IOFlag_TabEnabled = 0x00000020,
    IOFlag_TabEnabledSet = 0x00000040,
    IOFlag_FocusRect = 0x00000080,
    IOFlag_FocusRectSet = 0x00000100,
    IOFlag_HandCursor = 0x00000200,
    IOFlag_HandCursorSet = 0x00000400,
    IOFlag_HitTestDisabled = 0x00000800, // point and mouse hit tests pass it (and a container's children) by
    IOFlag_MouseDisabled = 0x00001000,
    IOFlag_MouseChildrenDisabled = 0x00002000,
    IOFlag_TrackAsMenu = 0x00004000,
    IOFlag_TabChildrenDisabled = 0x00008000,
    IOFlag_RootTimeline = 0x01000000, // a level's root timeline
};

// Blend codes as scripts see them; the render node takes 1 (normal) as 0.
enum BlendCode : uint8_t {
    Blend_None = 0, Blend_Normal = 1, Blend_Layer = 2, Blend_Alpha = 11, Blend_Erase = 12,
    Blend_HardLight = 14
};

} // namespace Vantorium::Wqo
