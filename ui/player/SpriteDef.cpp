#include "ui/player/SpriteDef.h"

#include "ui/kernel/Log.h"

#include <cstring>

namespace Vantorium::Wqo {

SpriteDef::SpriteDef(uint32_t frameCount)
    : frameLabels(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr), FrameCount(frameCount ? frameCount : 1)
{
    FrameStarts.PushBack(0);
}

SpriteDef::~SpriteDef() { frameLabels.Clear(); }

bool SpriteDef::AddExecuteTag(const ExecuteTag& tag)
{
    if (LoadingFrame >= FrameCount) return false;
    return Tags.PushBack(tag);
}

bool SpriteDef::CommitFrame()
{
    if (LoadingFrame >= FrameCount) return false;
    if (!FrameStarts.PushBack(uint32_t(Tags.GetSize()))) return false;
    ++LoadingFrame;
    LoadedFrames.store(LoadingFrame, std::memory_order_release);
    return true;
}

void SpriteDef::FinishLoading()
{
    // Tags after the last ShowFrame make no frame of their own.
    Tags.Resize(FrameStarts[FrameStarts.GetSize() - 1]);
    if (LoadingFrame < FrameCount) FrameCount = LoadingFrame ? LoadingFrame : 1;
    if (LoadingFrame == 0) CommitFrame();
}

const ExecuteTag* SpriteDef::GetFrameTags(uint32_t frame, size_t* count) const
{
    *count = 0;
    if (frame >= GetLoadedFrames() || size_t(frame) + 1 >= FrameStarts.GetSize()) return nullptr;
    const uint32_t begin = FrameStarts[frame], end = FrameStarts[frame + 1];
    *count = end - begin;
    return end > begin ? &Tags[begin] : nullptr;
}

void SpriteDef::AddFrameName(const String& label, Log* log)
{
    if (LoadingFrame >= FrameCount) {
        if (log)
            log->LogMessageById(LogMessageId(0x21000),
                                "AddFrameName(%d, '%s') -- frame is out of range (frameCount = %d; skipping",
                                int(LoadingFrame), label.ToCStr(), int(FrameCount));
        return;
    }
    if (const FrameLabel* old = frameLabels.Lookup(label)) {
        if (log)
            log->LogMessageById(LogMessageId(0x21000),
                                "AddFrameName(%d, '%s') -- frame name already assigned to frame %d; overriding",
                                int(LoadingFrame), label.ToCStr(), int(old->Frame));
    }
    frameLabels.Assign(label, int32_t(LoadingFrame));
    static constexpr struct {
        const char* Name;
        uint32_t Flag;
    } kButtonLabels[] = {{"_up", ButtonLabel_Up}, {"_down", ButtonLabel_Down}, {"_over", ButtonLabel_Over}};
    for (const auto& b : kButtonLabels)
        if (std::strcmp(label.ToCStr(), b.Name) == 0) ButtonLabelFlags |= b.Flag;
}

bool SpriteDef::GetLabeledFrame(const String& label, uint32_t* frame) const
{
    const FrameLabel* found = frameLabels.Lookup(label);
    if (!found) return false;
    *frame = uint32_t(found->Frame);
    return true;
}

} // namespace Vantorium::Wqo
