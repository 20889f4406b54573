// ScriptRootHooks: what a movie asks of its script root. A movie without one plays its
// timelines, buttons and drawings; Invoke then logs and does nothing.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace Vantorium::Wqo {

class InteractiveObject;
class MovieImpl;

class ScriptRootHooks {
public:
    virtual ~ScriptRootHooks() = default;
    // Before the timelines move to a new frame, and after they did.
    virtual void OnEnterFrame(MovieImpl*) {}
    virtual void OnFrameConstructed(MovieImpl*) {}
    // After each advance: a step of the script heap's collection.
    virtual void OnCollect(MovieImpl*) {}
    // The visible rectangle or the viewport changed the way the scale mode cares about.
    virtual void OnResize(MovieImpl*) {}
    // A wheel turn over an object (the delta of this event).
    virtual void OnMouseWheel(MovieImpl*, unsigned /*mouse*/, InteractiveObject*, float /*delta*/) {}
    // A call of a script function by path; false when there is none.
    virtual bool Invoke(MovieImpl*, const char* path, const char* format, va_list args) = 0;
};

} // namespace Vantorium::Wqo
