// DisplayObjContainer: an interactive object holding children in a display list, drawn through a
// render container. It places, moves and removes timeline children by depth from display-list
// tags, and makes the child of a character id, refusing nesting that would never end.
#pragma once

#include "ui/player/DisplayList.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/InteractiveObject.h"

#include <vector>

namespace Vantorium::Render {
class TreeContainer;
}

namespace Vantorium::Wqo {

class CharacterDef;
class DrawingContext;
class PlaceObjectTag;

class DisplayObjContainer : public InteractiveObject {
public:
    // Containers nested deeper than this are not made: a movie's data decides the nesting.
    static constexpr unsigned kMaxNesting = 64;

    DisplayObjContainer(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id);
    ~DisplayObjContainer() override;

    DisplayList& GetDisplayList() { return Children; }
    const DisplayList& GetDisplayList() const { return Children; }
    // The render node, its clip layout brought up to date first: whoever reads the node sees
    // what the clip layers mask now.
    Render::TreeContainer* GetRenderContainer();

    // Script-side children by index; the child leaves its former parent first.
    bool AddChildAt(DisplayObject* child, size_t index);
    bool RemoveChildAt(size_t index);
    bool SwapChildren(size_t a, size_t b);
    DisplayObject* GetChildByName(const ASString& name) { return Children.FindByName(name); }
    // Whether the object is this container or lies anywhere below it.
    bool Contains(const DisplayObjectBase* object) const;
    // Visits every object below this container in child order, each before its own children, on a
    // stack of its own (a tree scripts build can be deeper than native recursion takes).
    // visit(child) answers whether to go into that child's children; only containers have any.
    template <class Visit> void VisitDescendants(Visit&& visit) const;
    // Where a child's block belongs in the movie's interactive list: the entry it goes right
    // before, or null (the list end). Null too while this container is being removed or unloaded.
    InteractiveObject* FindInteractiveListNeighbour(const DisplayObject* child) const;
    unsigned GetNestingLevel() const;

    // Timeline operations. PlaceTimelineObject makes the tag's character at its depth (nothing
    // when the depth is taken or the character cannot be made); MoveTimelineObject changes the
    // object there, replacing it when the tag names another character.
    DisplayObject* PlaceTimelineObject(const PlaceObjectTag& tag, uint32_t frame);
    void MoveTimelineObject(const PlaceObjectTag& tag, uint32_t frame);
    void RemoveTimelineObject(int32_t depth);
    // Makes a display object for a character of this container's movie definition, or null.
    DisplayObject* CreateCharacter(uint32_t characterId);
    // Makes the display object of a character definition (the movie's script root gives it its
    // script side); null past the movie's object budget or for a kind that has no object.
    static DisplayObject* MakeCharacterObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent,
                                              uint32_t characterId, CharacterDef* def);

    // The drawing-API state, made on first use; its shape is drawn below the children.
    DrawingContext* GetDrawingContext();
    DrawingContext* PeekDrawingContext() const { return pDrawing.Get(); }

    Render::RectF GetBounds(const Render::Matrix2x4& m) const override { return ContentBounds(m, true); }
    Render::RectF GetRectBounds(const Render::Matrix2x4& m) const override { return ContentBounds(m, false); }
    bool PointTestLocal(float x, float y, bool testShape) const override;
    // A point of this container's content space in the content space of the child at an index;
    // false when the child cannot be hit there (hidden, a clip layer or mask, outside its scroll
    // rectangle, outside the clip layer covering it or outside its mask).
    bool MapToChild(size_t index, float x, float y, float* lx, float* ly) const;
    // The top-most child under a local point, or null.
    DisplayObject* GetTopMostChildAt(float x, float y) const;
    void OnEventUnload() override;
    void OnEventReload() override;

    // Lays the render node out again when clip layers come, change or go: the children a clip
    // layer covers (depths above it up to its clip depth) go into a group that it masks.
    void UpdateClipLayers();
    size_t GetClipGroupCount() const { return ClipGroups.GetSize(); }
    // Between a hold and its release, layouts asked for are put off and done once at the release:
    // a frame's placements under a clip layer then cost one layout, not one each.
    void HoldClipLayout() { ++ClipLayoutHolds; }
    void ReleaseClipLayout();
    // The layouts done so far.
    uint32_t GetClipLayoutCount() const { return ClipLayouts; }
    // Script adds, removes and reorders leave the layout stale and put the container on the
    // movie's list, which lays it out once before the frame is captured (a loop of adds costs
    // one layout); reading the render node lays it out sooner.
    void LayOutQueuedClipLayers();
    // Where a child's node lives: a mask's under the node it masks, a top-most object's on the
    // movie's layer, any other's where the layout of this container puts it (under clip layers
    // the layout, else the list). Take takes it out of there before it goes elsewhere; Return
    // gives it back once it draws here again.
    void TakeChildNode(DisplayObject* child);
    void ReturnChildNode(DisplayObject* child);

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;
    void ReleaseClipGroups();
    // The render node as it is, stale clip layout or not: for the changes made here, which the
    // layout that follows takes in.
    Render::TreeContainer* RenderContainerAsIs();
    void LayOutIfStale();
    void MarkClipLayoutStale();
    // A leaving child's node comes out of the container or clip group the stale layout put it
    // in, so that it is never in two places when it goes elsewhere before the next layout.
    void TakeOutOfClipLayout(DisplayObject* child);
    static void ApplyTag(DisplayObject* object, const PlaceObjectTag& tag);
    // Filters from the timeline or a button record (null: none); a text field draws them with its
    // glyphs.
    static void ApplyFilters(DisplayObject* object, Render::FilterSet* filters);
    // Takes the child at the index off the list and unloads it. byTimeline: the timeline removes
    // it, so its script side hears of it, and may hold the unload back for its removed event.
    void RemoveEntry(size_t index, bool byTimeline = false);
    // The drawing and the children's bounds through m, their strokes included or left out.
    Render::RectF ContentBounds(const Render::Matrix2x4& m, bool strokes) const;

    DisplayList Children;
    Ptr<DrawingContext> pDrawing;
    ArrayData<Render::TreeContainer*> ClipGroups; // counted
    uint32_t ClipLayoutHolds = 0;
    uint32_t ClipLayouts = 0;
    bool ClipLayoutPending = false;
    bool ClipLayoutQueued = false;
};

template <class Visit> void DisplayObjContainer::VisitDescendants(Visit&& visit) const
{
    struct Step {
        const DisplayObjContainer* Container;
        size_t Next;
    };
    std::vector<Step> stack{{this, 0}};
    while (!stack.empty()) {
        Step& top = stack.back();
        const DisplayList& children = top.Container->GetDisplayList();
        if (top.Next >= children.GetCount()) {
            stack.pop_back();
            continue;
        }
        DisplayObject* child = children.GetAt(top.Next++);
        if (visit(child) && child->IsContainer())
            stack.push_back({static_cast<const DisplayObjContainer*>(static_cast<const DisplayObjectBase*>(child)), 0});
    }
}

} // namespace Vantorium::Wqo
