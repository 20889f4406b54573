// SpriteDef: a timeline read from a DefineSprite tag (and the movie's own timeline, which the
// movie data keeps in one of these): per frame the display-list tags as positions in the movie's
// bytes, and the frame labels. Frames are added while loading; a frame counts as loaded when its
// ShowFrame is read. While another thread loads the movie only the loaded count may be read; the
// frames' tags are read once the load ended.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/CharacterDef.h"
#include "ui/player/FrameLabelHash.h"

#include <atomic>
#include <cstdint>

namespace Vantorium {
class Log;
}

namespace Vantorium::Wqo {

// A display-list tag of a frame: its code and where its data lies in the movie's bytes.
struct ExecuteTag {
    uint32_t TagCode;
    uint64_t DataOffset;
    uint64_t DataLength;
};

class SpriteDef : public CharacterDef {
public:
    enum : uint32_t { ButtonLabel_Up = 0x1, ButtonLabel_Down = 0x2, ButtonLabel_Over = 0x4 };

    // A declared count of 0 means one frame, as players have always read it.
    explicit SpriteDef(uint32_t frameCount);
    ~SpriteDef() override;

    uint32_t GetResourceTypeCode() const override { return RT_CharDef_Sprite; }
    CharacterDefType GetType() const override { return Sprite; }

    uint32_t GetFrameCount() const { return FrameCount; }
    uint32_t GetLoadingFrame() const { return LoadingFrame; }
    uint32_t GetLoadedFrames() const { return LoadedFrames.load(std::memory_order_acquire); }

    bool AddExecuteTag(const ExecuteTag& tag);
    // Ends the frame being loaded; tags past the declared frames are dropped (false).
    bool CommitFrame();
    // When the tags ended early, the frames read are all there is.
    void FinishLoading();
    // The tags of a loaded frame (null and 0 for others).
    const ExecuteTag* GetFrameTags(uint32_t frame, size_t* count) const;

    // Labels the frame being loaded; warns of a label moved from another frame, or skipped when
    // the frame is out of range. "_up", "_down" and "_over" also set the button-label flags.
    void AddFrameName(const String& label, Log* log);
    // The 0-based frame a label names (case-sensitive).
    bool GetLabeledFrame(const String& label, uint32_t* frame) const;
    uint32_t GetButtonLabelFlags() const { return ButtonLabelFlags; }

    FrameLabelHash frameLabels;

private:
    uint32_t FrameCount;
    uint32_t LoadingFrame = 0;
    std::atomic<uint32_t> LoadedFrames{0};
    uint32_t ButtonLabelFlags = 0;
    ArrayData<ExecuteTag> Tags;
    ArrayData<uint32_t> FrameStarts; // frame i's tags are [FrameStarts[i], FrameStarts[i + 1])
};

} // namespace Vantorium::Wqo
