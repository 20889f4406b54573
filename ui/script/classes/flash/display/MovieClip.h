// flash.display.MovieClip: a sprite's timeline as scripts see it: its position, play state,
// labels and scenes, the goto operations and the frame scripts a movie's classes register. The
// frame scripts are the movie root's (one table for every timeline); a goto leaves the target
// frame's script run when it returns, unless it was called from a queued action.
#pragma once

#include "ui/script/classes/flash/display/Sprite.h"

#include <cstdint>
#include <vector>

namespace Vantorium::Wqo {


namespace instance {

class MovieClip : public Sprite {
public:
    MovieClip(ScriptCycleCollector* collector, ScriptTraits* traits) : Sprite(collector, traits) {}
    void OnBound(bool player) override;
};

} // namespace instance

struct MovieClipClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.MovieClip";
};

// A sprite's labels in frame order (equal frames by text), each with its 0-based frame: a main
// timeline's scene labels when its movie has them, else its definition's.
struct TimelineLabel {
    const char* Name;
    size_t Size;
    uint32_t Frame;
};
std::vector<TimelineLabel> SortedLabels(const Wqo::Sprite& sprite);

// The frame a goto text names within frames first .. end - 1 (a number outside them resolves to
// nothing): digits (with spaces, tabs and leading signs) give that frame - 1; any other text is a
// label there, matched exactly first, else without ASCII case (the label with the lowest frame).
// False when nothing resolves.
bool ResolveFrameText(const Wqo::Sprite& sprite, const char* text, size_t size, int64_t first, int64_t end,
                      int64_t* frame);

} // namespace Vantorium::Wqo
