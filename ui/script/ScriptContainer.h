// ScriptContainer: the peer of objects whose children scripts manage (sprites, the stage, loader
// containers). Its operations keep the player's display list and the script side's added and
// removed events in step: a child moving between containers hears "removed" from the first and
// "added" from the second. An object that is not a child is never touched by a removal, and a
// container never goes into itself (ArgumentError 2024) or its own subtree (2150).
#pragma once

#include "ui/script/ScriptInteractiveObject.h"

#include <cstddef>
#include <vector>

namespace Vantorium::Wqo {

class DisplayObjContainer;
class DisplayObject;
class InteractiveObject;

// What the tab order collects: the objects in order, and the two switches the walk keeps.
struct ScriptTabList {
    std::vector<InteractiveObject*> Objects;
    bool ByTabIndex = false; // set by the first child with a tab index above 0
    bool Focusable = false;  // also take objects that answer the focusable test for tab lists
};

class ScriptContainer : public ScriptInteractiveObject {
public:
    using ScriptInteractiveObject::ScriptInteractiveObject;

    bool AsContainer() const override { return true; }

    // Appends the child (or moves it to the end when it is already here); false also when
    // refused.
    bool AddChild(DisplayObject* child);
    // An index past the end appends.
    void AddChildAt(DisplayObject* child, size_t index);
    // The child, or null when it is not a child (then nothing changes).
    DisplayObject* RemoveChild(DisplayObject* child);
    // The child at the index (the caller gets a reference), or null past the end.
    Ptr<DisplayObject> RemoveChildAt(size_t index);
    bool SetChildIndex(DisplayObject* child, size_t index);
    // Exchanges two children (by child or by position): false when either is not a child or may
    // not be swapped (it sits in the movie's top-most layer). Both are then script-placed.
    bool SwapChildren(DisplayObject* a, DisplayObject* b);
    bool SwapChildrenAt(size_t i, size_t j);
    // The container's tab order, children before their own children, however deep the tree.
    void CollectTabList(ScriptTabList& list) const;
    // A child's script object, made and constructed first when it has none; null when no such
    // child.
    ScriptObject* GetChildScriptObject(size_t index);

private:
    DisplayObjContainer* Container() const;
    // ArgumentError 2024 for the container itself, 2150 for one of its ancestors.
    bool RefuseCycle(DisplayObject* child);
    void Insert(DisplayObject* child, size_t index);
    // What a removal leaves behind: a timeline child is one no longer.
    static void AfterRemoval(DisplayObject* child);
    static void KeepLive(DisplayObjectBase* object);
};

} // namespace Vantorium::Wqo
