// flash.display.DisplayObjectContainer: the child list of a player container as scripts see it.
// Every change goes through the container's peer (ScriptContainer), which keeps the player's list
// and the added and removed events in step; children made by script are bound first.
#pragma once

#include "ui/script/classes/flash/display/InteractiveObject.h"

#include <vector>

namespace Vantorium::Wqo {

class DisplayObjContainer;
class ScriptContainer;

namespace instance {

class DisplayObjectContainer : public InteractiveObject {
public:
    DisplayObjectContainer(ScriptCycleCollector* collector, ScriptTraits* traits) : InteractiveObject(collector, traits)
    {
    }
    // The player container, or null.
    DisplayObjContainer* GetContainer() const;
    ScriptContainer* GetContainerPeer() const;
};

} // namespace instance

struct DisplayObjectContainerClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.DisplayObjectContainer";
};

// The objects under a point of the container's own space (twips), bottom first: leaves whose
// shape holds the point, and sprites by their drawing when none of their children is hit (the
// container itself too with countOwnDrawing).
void CollectObjectsUnderPoint(const DisplayObjContainer& container, float x, float y,
                              std::vector<DisplayObjectBase*>& out, bool countOwnDrawing = false);

} // namespace Vantorium::Wqo
