// ScriptRootHooks: what a movie asks of its script root. A movie without one plays its
// timelines, buttons and drawings; Invoke then logs and does nothing. The movie keeps its root
// counted and tells it to shut down before it lets go of its display objects.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdarg>
#include <cstdint>

namespace Vantorium {
class HeldBytes;
}

namespace Vantorium::Render::Text {
class Allocator;
}

namespace Vantorium::Wqo {

class DisplayObjectBase;
class InteractiveObject;
class MovieImpl;
class Sprite;

class ScriptRootHooks : public RefCountBase<ScriptRootHooks, 2> {
public:
    ~ScriptRootHooks() override = default;
    // The player made a display object (a timeline's child or a level's root) and gives it its
    // script side before it joins a display list.
    virtual void OnObjectCreated(DisplayObjectBase*) {}
    // The player took a pointer event of controller c (buttons: the current button word; wheel:
    // this event's delta) or a key event; the script side turns it into script events.
    virtual void OnMouseInput(MovieImpl*, unsigned /*c*/, uint32_t /*buttons*/, int8_t /*wheel*/) {}
    virtual void OnKeyInput(MovieImpl*, unsigned /*c*/, bool /*down*/, uint32_t /*keyCode*/, uint8_t /*modifiers*/) {}
    // Before the timelines move to a new frame, and after they did.
    virtual void OnEnterFrame(MovieImpl*) {}
    virtual void OnFrameConstructed(MovieImpl*) {}
    // The movie's root timeline took level 0 (its first frame is placed).
    virtual void OnRootPlaced(MovieImpl*, Sprite* /*root*/) {}
    // A timeline reached a frame, before that frame's display-list tags run.
    virtual void OnFrameEntered(Sprite*, uint32_t /*frame*/) {}
    // After each advance: a step of the script heap's collection.
    virtual void OnCollect(MovieImpl*) {}
    // The visible rectangle or the viewport changed the way the scale mode cares about.
    virtual void OnResize(MovieImpl*) {}
    // A wheel turn over an object (the delta of this event).
    virtual void OnMouseWheel(MovieImpl*, unsigned /*mouse*/, InteractiveObject*, float /*delta*/) {}
    // Focus is about to move from one object to another (either may be null) by key or mouse; the
    // script side may refuse. keyCode and shift describe the key that moved it (0 by mouse).
    virtual bool OnFocusChanging(MovieImpl*, unsigned /*c*/, InteractiveObject* /*from*/, InteractiveObject* /*to*/,
                                 bool /*byKey*/, uint32_t /*keyCode*/, bool /*shift*/)
    {
        return true;
    }
    // Focus moved from one object to another (either may be null).
    virtual void OnFocusChanged(MovieImpl*, unsigned /*c*/, InteractiveObject* /*from*/, InteractiveObject* /*to*/) {}
    // A call of a script function by path; false when there is none.
    virtual bool Invoke(MovieImpl*, const char* path, const char* format, va_list args) = 0;
    // The movie goes away: drop every script reference to it and its objects.
    virtual void Shutdown(MovieImpl*) {}
    // The allocator of the movie's text fields: a script movie keeps their text in its own heap,
    // under its memory budget (null: the movie makes one of its own).
    virtual Render::Text::Allocator* GetTextAllocator() { return nullptr; }
    // The heap whose limit is the movie's memory budget (null: the movie has none of its own).
    virtual MemoryHeap* GetMovieHeap() const { return nullptr; }
    // Counts bytes the movie is about to keep outside that heap against its budget; false when
    // they do not fit. account receives where the holder gives them back (null: no budget).
    virtual bool ChargeOutside(uint64_t /*bytes*/, HeldBytes*& account)
    {
        account = nullptr;
        return true;
    }
};

} // namespace Vantorium::Wqo
