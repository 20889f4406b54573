// ScriptSprite: the peer of a sprite. It runs the script blocks of each frame of the sprite's
// timeline once per instance (one bit per frame, bits are only ever gained), notes that the
// player executed a frame's display-list tags, and keeps the button mode.
#pragma once

#include "ui/script/ScriptContainer.h"

#include <cstdint>
#include <vector>

namespace Vantorium::Wqo {

class Sprite;

class ScriptSprite : public ScriptContainer {
public:
    enum : uint8_t { Sprite_ButtonMode = 0x1, Sprite_FrameEntered = 0x2, Sprite_Prepared = 0x4 };

    ScriptSprite(Sprite* sprite, ScriptMovieRoot* root);

    ScriptSprite* AsSprite() override { return this; }
    const char* GetDefaultClassName() const override { return "flash.display.Sprite"; }

    // The frame's script blocks, the first time this instance reaches it; a frame outside the
    // timeline, or without blocks, changes nothing (and is asked again next time).
    void RunFrameScripts(uint32_t frame);
    bool HasRunFrameScripts(uint32_t frame) const;
    void MarkFrameEntered(uint32_t frame);
    bool HasNoParent() const;
    uint8_t GetSpriteFlags() const { return SpriteFlags; }
    void SetSpriteFlag(uint8_t f, bool on) { SpriteFlags = on ? uint8_t(SpriteFlags | f) : uint8_t(SpriteFlags & ~f); }
    uint32_t GetFrameCount() const { return FrameCount; }
    // Key focus: button mode or tab-enabled; script: always; a tab list: the mouse-target rule.
    bool IsFocusable(unsigned reason) const override;
    // Button mode, or a script object with mouse listeners.
    bool IsMouseTarget() const override;
    bool IsButtonMode() const override { return (SpriteFlags & Sprite_ButtonMode) != 0; }
    // In button mode a timeline with any of the labels "_up", "_over" and "_down" first goes to
    // the labelled frame the mouse event calls for, and the player's press-release (0x400)
    // reaches the script object as "click".
    bool OnEvent(const ActionEvent& event) override;

    // The script side of a child the timeline placed: its script object is made, bound to this
    // sprite's member of the child's instance name (when the player did not make the name up)
    // before its constructor runs, a sprite child is prepared, and it hears "added". A child that
    // could not be made is logged when its character has no definition.
    void AddDisplayObject(DisplayObject* child, uint32_t characterId) override;
    // Once for a sprite a script made or a timeline placed: listed where its parent's children
    // go, its first frame executed and that frame's script blocks run.
    void PrepareScriptSprite();
    // Sets this sprite's member of the child's instance name to the child's script object; an
    // error is written and marks this sprite.
    void BindChildMember(DisplayObject* child);

protected:
    bool IsTabEnabledByDefault() const override;
    bool RefusesDecidedTab() const override;

private:
    // The button-mode label the event calls for, or null.
    const char* ButtonFrameLabel(const ActionEvent& event) const;

    std::vector<uint8_t> FrameBits;
    uint32_t FrameCount;
    uint8_t SpriteFlags = 0;
};

} // namespace Vantorium::Wqo
