// ScriptDisplayObject: the script peer every display object of a script movie carries (the
// object owns it). It chooses the object's script class, makes the script object and keeps the
// link to it strong (while the player keeps the object in a display list) or weak (once it left,
// so the script side decides), hands the player's events to the script object, and raises the
// added and removed events. Interactive objects, sprites and the other kinds derive their own.
#pragma once

#include "ui/kernel/String.h"
#include "ui/player/DisplayObjectPeer.h"
#include "ui/script/ActionEntry.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptValue.h"

#include <cstdint>
#include <vector>

namespace Vantorium::Wqo {

class DisplayObjectBase;
class ScriptAppDomain;
class ScriptInteractiveObject;
class ScriptMovieRoot;
class ScriptObject;
class ScriptSprite;
class ScriptVM;
namespace instance {
class Event;
}

class ScriptDisplayObject : public DisplayObjectPeer {
public:
    enum : uint8_t { Flag_RemovedOnStage = 0x1, Flag_EnteredFrame = 0x2 };
    // The record the movie root queues at level 2 for a pending removal.
    static constexpr uint32_t Event_Removed = 0x1000010;
    // One process-wide switch: peers look classes up in the domain of the code that made them.
    static bool DomainTracking;

    ScriptDisplayObject(DisplayObjectBase* display, ScriptMovieRoot* root);
    ~ScriptDisplayObject() override;

    // The peer of a display object, or null when it has none.
    static ScriptDisplayObject* Of(const DisplayObjectBase* display);

    virtual ScriptInteractiveObject* AsInteractive() { return nullptr; }
    virtual ScriptSprite* AsSprite() { return nullptr; }
    // Whether the object holds children the script side walks.
    virtual bool AsContainer() const { return false; }

    // Appends the parent's path, "." and the instance name; nothing for an object without parent.
    String& AppendPath(String& text) const;
    virtual bool QueryEventRecord(const ActionEvent&) const { return false; }
    // A player event for the script side; false when nothing took it. Frame and stage broadcasts
    // are queued at their action-queue level; the rest is dispatched at once.
    virtual bool OnEvent(const ActionEvent& event);
    // Runs an event the action queue held (or one dispatched at once); false when nothing took it.
    virtual bool ExecuteQueuedEvent(const ActionEvent& event);
    virtual void HoldScriptObject();
    void OnTimelineRemove() override;
    // An unloaded object's script object is no longer held by its peer, so nothing keeps the
    // two alive for each other once scripts let go.
    void OnUnload() override;
    // Back on a display list, the peer holds its script object again.
    void OnReload() override { HoldScriptObject(); }
    bool QueueRemovedEvent(bool passThrough) override;
    void SetDisplayObject(DisplayObjectBase* display) { pDisplay = display; }
    DisplayObjectBase* GetDisplayObject() const { return pDisplay; }
    void DispatchRemoved(bool selfOnly);
    // Makes the script object when there is none and runs its constructor; whether a constructor
    // frame was left waiting.
    bool CreateAndConstruct(bool runNow);
    virtual const char* GetDefaultClassName() const { return "flash.display.DisplayObject"; }
    void GetClassName(String& out) const;
    // May end with this peer gone (the script object owned the display object): callers touch
    // nothing of the peer afterwards.
    virtual void ReleaseScriptObject();
    // A clone of the event at the script object, then (containers, when asked) the event itself
    // down the subtree in child order; a walk with its own stack, however deep the tree.
    void DispatchToTree(instance::Event& event, bool intoChildren);
    void DispatchAdded(bool selfOnly);
    // The objects under a point of this object's own space (twips), topmost first: a leaf whose
    // shape holds it; a container's children from the top, each asked in its own space, behind
    // its visibility and its mask; a sprite's drawing when none of its children took it. Whether
    // the list grew. A walk with its own stack, however deep the tree.
    bool HitTestPoint(std::vector<DisplayObjectBase*>& found, float x, float y);

    bool CreateScriptObject(bool runNow, bool* constructorWaits = nullptr);
    // The script object made by a script's own `new`: it owns the display object.
    void SetScriptObjectWeak(ScriptObject* object);
    // The script object the player made (or that a test hands over), held strongly.
    void SetScriptObject(ScriptObject* object);
    void SetAppDomain(ScriptAppDomain* domain);
    ScriptAppDomain* GetAppDomain() const { return pAppDomain; }
    ScriptObject* GetScriptObject() const;
    bool IsLinkStrong() const { return bool(StrongObject); }
    bool IsLinkWeak() const;
    ScriptObject* ParentScriptObject() const;
    bool IsOnStage() const;
    void SetClassName(const char* name);
    const char* GetExplicitClassName() const { return ClassName.IsEmpty() ? nullptr : ClassName.ToCStr(); }
    uint8_t GetFlags() const { return Flags; }
    void SetFlag(uint8_t f) { Flags |= f; }
    ScriptMovieRoot* GetRoot() const { return pRoot; }
    // The movie root lets go of its script heap: every link is dropped and the peer forgets it
    // (the peer may be gone afterwards, as after ReleaseScriptObject).
    void DetachFromRoot();
    ScriptDisplayObject* GetNextPeer() const { return pNextPeer; }

protected:
    ScriptVM* GetVM() const;
    // A script error left by the script side: written out, and the object marked.
    void ReportPending(DisplayObjectBase* marked);
    // Whether the script object listens for the type in either phase.
    bool Listens(const char* type) const;
    bool Listens(const ASString& type) const;
    // Whether a listener would hear this object leave its parent: one of its own, one of
    // "removed" on a parent of an interactive object, or, on the stage, one of
    // "removedFromStage" below.
    bool HearsRemoval();
    void DispatchNamed(const char* type, bool bubbles);
    void DispatchToTreeNamed(const char* type, bool intoChildren);
    // An event entry for this object at the level of the movie root's action queue.
    void QueueEvent(unsigned level, const ActionEvent& event);

    ScriptPtr<ScriptObject> StrongObject;
    ScriptValue WeakObject; // a weak reference, undefined when none
    DisplayObjectBase* pDisplay;
    ScriptMovieRoot* pRoot;
    String ClassName;
    ScriptAppDomain* pAppDomain = nullptr; // the VM keeps its domains
    uint8_t Flags = 0;
    // The container the timeline took this object from while its removed event waits in the
    // queue: the event goes up from there and the object unloads after it.
    Ptr<DisplayObjectBase> RemovedFrom;

private:
    void FinishTimelineRemoval();
    friend class ScriptMovieRoot;
    // The movie root's list of its live peers.
    ScriptDisplayObject* pPrevPeer = nullptr;
    ScriptDisplayObject* pNextPeer = nullptr;
};

} // namespace Vantorium::Wqo
