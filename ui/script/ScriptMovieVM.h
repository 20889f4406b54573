// ScriptMovieVM: the VM of a player's movie. Besides the base VM it knows its movie root, keeps
// the class objects the player makes its event and geometry objects from (resolved once, at
// construction; a class no library defines yet stays null, and the code that uses one tests it)
// and the script-extensions switch.
#pragma once

#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo {

class ScriptClass;

class ScriptMovieVM : public ScriptVM {
public:
    enum PlayerClass {
        PC_Graphics,
        PC_Transform,
        PC_Matrix,
        PC_Matrix3D,
        PC_PerspectiveProjection,
        PC_ColorTransform,
        PC_Event,
        PC_MouseEvent,
        PC_MouseEventEx,
        PC_KeyboardEvent,
        PC_KeyboardEventEx,
        PC_GamePadAnalogEvent,
        PC_FocusEvent,
        PC_FocusEventEx,
        PC_TextEvent,
        PC_TextEventEx,
        PC_TimerEvent,
        PC_ProgressEvent,
        PC_Point,
        PC_Rectangle,
        PC_TextFormat,
        PC_EventDispatcher,
        PC_Vector3D,
        PC_Count
    };
    static const char* const PlayerClassNames[PC_Count];
    // The order the classes are resolved in (later ones may name earlier ones as parents).
    static const PlayerClass ResolveOrder[PC_Count];

    ScriptMovieVM(ScriptMovieRoot* root, MemoryHeap* heap, ASStringManager& strings, ScriptCycleCollector& collector,
                  const ScriptStartupFiles* startup = nullptr);
    // The player classes go first, from the last to the first; then the base.
    ~ScriptMovieVM();

    ScriptClass* GetPlayerClass(PlayerClass which) const { return PlayerClasses[which].Get(); }
    // The script-extensions switch is the VM's extended-events flag: one switch for the event
    // factories, the mouse input and the middleware's gated members.
    bool AreExtensionsEnabled() const { return GetExtendedEvents(); }
    void SetExtensionsEnabled(bool enabled) { SetExtendedEvents(enabled); }

private:
    ScriptPtr<ScriptClass> PlayerClasses[PC_Count];
};

} // namespace Vantorium::Wqo
