// Button: an instance of a button character. Each of its four state records (0 up, 1 over,
// 2 down, 3 hit test) holds the objects its records place in that state; states 0 to 2 draw
// through a render container of their own, and the button's node holds the one shown. The hit
// test state has no node: it only answers point tests.
#pragma once

#include "ui/player/ButtonDef.h"
#include "ui/player/DisplayObjContainer.h"

namespace Vantorium::Render {
class TreeContainer;
}

namespace Vantorium::Wqo {

class Button : public DisplayObjContainer {
public:
    enum StateIndex : uint8_t { State_Up = 0, State_Over = 1, State_Down = 2, State_HitTest = 3, StateCount = 4 };

    Button(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, ButtonDef* def);
    ~Button() override;

    ObjectType GetObjectType() const override { return Type_Button; }
    CharacterDef* GetCharacterDef() const override { return pDef.Get(); }

    StateIndex GetState() const { return Shown; }
    // Shows a state record; the hit-test record cannot be shown.
    void ShowState(StateIndex state);
    // The player's state codes: 1 down, 2 over, anything else up.
    void SetStateByCode(int code) { ShowState(code == 1 ? State_Down : code == 2 ? State_Over : State_Up); }
    size_t GetStateObjectCount(StateIndex state) const { return States[state].GetSize(); }
    DisplayObject* GetStateObject(StateIndex state, size_t i) const { return States[state][i].Get(); }
    Render::TreeContainer* GetStateNode(StateIndex state) const { return state < State_HitTest ? StateNodes[state] : nullptr; }
    // Makes the object the state's one content (null empties the state); a shown state shows the
    // new content at once. The caller takes the object from a former parent first; adopt makes
    // the button its parent.
    void SetStateObject(StateIndex state, DisplayObject* object, bool adopt);

    // The shown state's content.
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override { return StateBounds(m, true); }
    Render::RectF GetRectBounds(const Render::Matrix2x4& m) const override { return StateBounds(m, false); }
    // Against the hit-test record.
    bool PointTestLocal(float x, float y, bool testShape) const override;
    void OnMouseState(bool over, bool down) override { ShowState(over ? (down ? State_Down : State_Over) : State_Up); }
    void OnPlaced() override;
    void OnEventUnload() override;
    void OnEventReload() override;

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;
    bool IsTabableByDefault() const override { return true; }

private:
    Render::RectF StateBounds(const Render::Matrix2x4& m, bool strokes) const;

    Ptr<ButtonDef> pDef;
    ArrayData<Ptr<DisplayObject>> States[StateCount];
    Render::TreeContainer* StateNodes[State_HitTest] = {}; // counted
    StateIndex Shown = State_Up;
    bool Built = false;
};

} // namespace Vantorium::Wqo
