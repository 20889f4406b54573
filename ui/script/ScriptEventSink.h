// ScriptEventSink: where the movie root hands events meant for a display object's script side
// (broadcasts and queued events), and how it finds an object's script object. The display
// objects' script peers answer it; a movie without them drops the events.
#pragma once

namespace Vantorium::Wqo {

class DisplayObjectBase;
class ScriptObject;
struct ActionEvent;

class ScriptEventSink {
public:
    virtual ~ScriptEventSink() = default;
    // The object's own event handler.
    virtual void HandleEvent(DisplayObjectBase* target, const ActionEvent& event) = 0;
    // The script-event path (activate and deactivate take it).
    virtual void DispatchScriptEvent(DisplayObjectBase* target, const ActionEvent& event) { HandleEvent(target, event); }
    // The object's script object (made when it has none yet), or null.
    virtual ScriptObject* GetScriptObject(DisplayObjectBase*) { return nullptr; }
    // The display object a script object stands for, or null.
    virtual DisplayObjectBase* GetDisplayObject(ScriptObject*) { return nullptr; }
};

} // namespace Vantorium::Wqo
