// flash.display.Stage: the top of a movie's display list: the visible area's size, the scale mode
// and alignment in the host's viewport, the keyboard focus, render requests and the movie-wide
// resize and render events. Only the movie root's stage object is bound; a Stage made by script
// raises ArgumentError 2012.
#pragma once

#include "ui/script/classes/flash/display/DisplayObjectContainer.h"

namespace Vantorium::Wqo {

class ScriptStage;

namespace instance {

class Stage : public DisplayObjectContainer {
public:
    Stage(ScriptCycleCollector* collector, ScriptTraits* traits) : DisplayObjectContainer(collector, traits) {}
    ScriptStage* GetStagePeer() const;
};

} // namespace instance

struct StageClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.Stage";
};

// The scale-mode and alignment texts and the movie's codes for them.
uint32_t ParseScaleMode(const char* text, size_t size);
const char* ScaleModeText(uint32_t mode);
uint32_t ParseAlignment(const char* text, size_t size);
const char* AlignmentText(uint32_t align);

} // namespace Vantorium::Wqo
