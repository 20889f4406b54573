// ScriptEventHost: what the event classes ask of the movie root that owns a VM: the script object
// of a display object's companion (to collect a dispatch's ancestor chain), the broadcast lists
// that addEventListener and removeEventListener keep current, the movie's advance list, its log,
// and the per-mouse state the mouse-event factory reads. A VM without a host dispatches to plain
// dispatchers only and keeps no broadcast registration.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class DisplayObjectBase;
class MovieDefImpl;
class MovieImpl;
class ScriptObject;
class ScriptValue;

class ScriptEventHost {
public:
    // The player's broadcast codes.
    enum : uint32_t {
        Code_EnterFrame = 2,
        Code_Activate = 0x1000011,
        Code_Deactivate = 0x1000012,
        Code_Render = 0x1000013,
        Code_Resize = 0x1000014,
        Code_FrameConstructed = 0x1000015,
        Code_ExitFrame = 0x1000016,
    };
    // The message id of the log line written when a broadcast meets a pending exception.
    static constexpr uint32_t Log_DispatchRefused = 0x34000;

    struct MousePoint {
        float X = 0, Y = 0; // stage twips
        uint32_t Buttons = 0, PrevButtons = 0;
    };

    virtual ~ScriptEventHost() = default;

    // The script object of the display object's companion, when it has one (no reference added).
    virtual ScriptObject* GetScriptObject(DisplayObjectBase* display) = 0;
    // What scripts see above a display object that has no parent in the player: the stage above
    // the main timeline, so that dispatches reach the stage's listeners too. Null otherwise.
    virtual DisplayObjectBase* GetParentAboveTop(DisplayObjectBase* display) { return nullptr; }
    // Broadcast registration: weak, no duplicates.
    virtual void AddToBroadcastList(uint32_t code, DisplayObjectBase* display) = 0;
    virtual void RemoveFromBroadcastList(uint32_t code, DisplayObjectBase* display) = 0;
    // An enterFrame registration changed: the movie rebuilds its advance list.
    virtual void InvalidateAdvanceList() {}
    // A line of the movie's log.
    virtual void Log(uint32_t messageId, const char* text) {}
    // The state of mouse index (0 to 5); false when there is no such mouse.
    virtual bool GetMouseState(unsigned index, MousePoint& out) { return false; }
    // The related-object slot of a mouse index (no reference added), null when empty.
    virtual ScriptObject* GetMouseRelatedObject(unsigned index) { return nullptr; }
    // Whether a listener function was defined by script code of that movie.
    virtual bool IsDefinedByMovie(const ScriptValue& function, const MovieDefImpl* movie) { return false; }
    // The running movie whose clock drives the script Timers (null: Timers do not run).
    virtual MovieImpl* GetMovie() const { return nullptr; }
};

} // namespace Vantorium::Wqo
