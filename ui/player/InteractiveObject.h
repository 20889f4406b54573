// InteractiveObject: a display object that takes the mouse and the keyboard: its input-state word
// (enabled, tab and focus-rectangle choices, mouse switches) and its tab index.
#pragma once

#include "ui/player/DisplayObject.h"

namespace Vantorium::Wqo {

class InteractiveObject : public DisplayObject {
public:
    InteractiveObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id)
        : DisplayObject(movie, defImpl, parent, id)
    {
    }
    // An object still on the movie's interactive list leaves it.
    ~InteractiveObject() override;

    // The movie's interactive list (kept by MovieImpl): every listed object's listed descendants
    // follow it directly, in child order. An object is listed when it has a neighbour there or is
    // the list's only entry.
    bool IsOnInteractiveList() const { return Listed; }
    bool HasParentOrIsRoot() const { return Listed; }
    InteractiveObject* GetNextInteractive() const { return pListNext; }
    InteractiveObject* GetPrevInteractive() const { return pListPrev; }
    // Unloading takes the object off the interactive list.
    void OnEventUnload() override;

    uint32_t GetInputFlags() const { return InputFlags; }
    bool HasInputFlag(uint32_t f) const { return (InputFlags & f) != 0; }
    void SetInputFlag(uint32_t f, bool on = true) { InputFlags = on ? (InputFlags | f) : (InputFlags & ~f); }
    int16_t GetTabIndex() const { return TabIndex; }
    void SetTabIndex(int16_t index) { TabIndex = index; }
    bool IsMouseDisabled() const { return HasInputFlag(IOFlag_MouseDisabled); }

    // Whether Tab may move the focus here: an explicit choice, else the object's own default.
    virtual bool IsTabable() const
    {
        if (!GetVisible() || HasInputFlag(IOFlag_RemovalMask)) return false;
        if (HasInputFlag(IOFlag_TabEnabledSet)) return HasInputFlag(IOFlag_TabEnabled);
        return IsTabableByDefault();
    }
    // The focus-rectangle choice: both bits when either was set, else the top level's, else on.
    bool IsFocusRectEnabled(const InteractiveObject* topLevel) const
    {
        if (InputFlags & (IOFlag_FocusRect | IOFlag_FocusRectSet))
            return (InputFlags & (IOFlag_FocusRect | IOFlag_FocusRectSet)) == (IOFlag_FocusRect | IOFlag_FocusRectSet);
        if (topLevel && topLevel != this) return topLevel->IsFocusRectEnabled(nullptr);
        return true;
    }

    // The focus groups the object may take focus in (bit g for group g). 0 means the parent's
    // mask applies: the first read through GetFocusGroupMask then keeps the parent's as its own;
    // a level's root timeline answers every group. A container hands a mask it is given to all its
    // interactive descendants.
    uint16_t GetOwnFocusGroupMask() const { return FocusGroupMask; }
    uint16_t GetFocusGroupMask();
    void SetFocusGroupMask(uint16_t mask);
    bool MayTakeFocusInGroup(unsigned group) { return group < 16 && (GetFocusGroupMask() >> group) & 1; }
    // Whether the focus of a controller may come here.
    virtual bool IsFocusEnabled(unsigned /*controller*/) const { return true; }

    // Mouse events sent by the movie: over, out, down, up. Buttons show their states.
    virtual void OnMouseState(bool /*over*/, bool /*down*/) {}

protected:
    virtual bool IsTabableByDefault() const { return false; }

    uint32_t InputFlags = IOFlag_Enabled;
    int16_t TabIndex = 0;
    uint16_t FocusGroupMask = 0;

private:
    friend class MovieImpl;
    InteractiveObject* pListPrev = nullptr; // not counted: an entry leaves before it goes
    InteractiveObject* pListNext = nullptr;
    bool Listed = false;
};

} // namespace Vantorium::Wqo
