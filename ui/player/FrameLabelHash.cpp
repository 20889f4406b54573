#include "ui/player/FrameLabelHash.h"

#include <cstring>

namespace Vantorium::Wqo {

bool FrameLabel::SameLabel(const String& label) const
{
    // Sizes first, then the bytes and the NUL behind them.
    const size_t n = Label.GetSize();
    return n == label.GetSize() && std::memcmp(Label.ToCStr(), label.ToCStr(), n + 1) == 0;
}

int64_t FrameLabelHash::FindSlot(const String& label, uint64_t home) const
{
    const Set::Entry* entries = Labels.GetEntries();
    if (!entries || home > Labels.GetSizeMask()) return -1;
    int64_t at = int64_t(home);
    if (entries[at].NextInChain == -2 || entries[at].HashValue != home) return -1;
    for (;;) {
        if (entries[at].HashValue == home && entries[at].Value.SameLabel(label)) return at;
        if (entries[at].NextInChain == -1) return -1;
        at = entries[at].NextInChain;
    }
}

const FrameLabel* FrameLabelHash::Lookup(const String& label) const
{
    if (!Labels.GetEntries()) return nullptr;
    const int64_t slot = FindSlot(label, FrameLabelHashFn()(label) & Labels.GetSizeMask());
    return slot < 0 ? nullptr : &Labels.GetEntries()[slot].Value;
}

bool FrameLabelHash::Assign(const String& label, int32_t frame)
{
    const uint64_t hash = FrameLabelHashFn()(label);
    if (Labels.GetEntries()) {
        const int64_t slot = FindSlot(label, hash & Labels.GetSizeMask());
        if (slot >= 0) {
            auto& entry = const_cast<FrameLabel&>(Labels.GetEntries()[slot].Value);
            entry.Label = label;
            entry.Frame = frame;
            return true;
        }
    }
    return Labels.Add(FrameLabel(label, frame));
}

} // namespace Vantorium::Wqo
