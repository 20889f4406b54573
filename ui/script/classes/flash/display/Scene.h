// flash.display.Scene: a snapshot of a scene of a timeline: its name, frame count and labels. A
// scene without a record of the movie stands for the whole clip it was made for.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/ASString.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

#include <cstdint>

namespace Vantorium::Wqo {

class Sprite;

namespace instance {

class Scene : public Object {
public:
    Scene(ScriptCycleCollector* collector, ScriptTraits* traits);
    ~Scene() override;

    Ptr<Wqo::Sprite> Clip;
    bool HasRecord = false;
    ASString Name;
    uint32_t FirstFrame = 0; // 0-based, of the record
    uint32_t FrameCount = 0;
};

} // namespace instance

struct SceneClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.Scene";
};

// A new Scene for the clip: for a record (first frame and count) or, with record false, for the
// whole clip. Null in result when it could not be made.
void MakeScene(ScriptVM& vm, Wqo::Sprite* clip, bool record, const char* name, uint32_t first, uint32_t count,
               ScriptValue& result);
// A new Array of FrameLabels: the clip's labels in [first, first + count), frames counted from first.
void MakeLabelArray(ScriptVM& vm, const Wqo::Sprite& clip, uint32_t first, uint32_t count, ScriptValue& result);

} // namespace Vantorium::Wqo
