#include "ui/player/Button.h"
#include "ui/player/DisplayObjectPeer.h"

#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeContainer.h"

namespace Vantorium::Wqo {

Button::Button(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, ButtonDef* def)
    : DisplayObjContainer(movie, defImpl, parent, id), pDef(def)
{
}

Button::~Button()
{
    for (auto& list : States)
        for (size_t i = 0; i < list.GetSize(); ++i) list[i]->SetParent(nullptr);
    for (Render::TreeContainer* node : StateNodes)
        if (node) node->Release();
}

Render::TreeNode* Button::CreateRenderNode(Render::ContextImpl* context)
{
    Render::TreeContainer* node = Render::TreeContainer::Create(context);
    if (!node) return nullptr;
    for (unsigned s = 0; s < State_HitTest; ++s) {
        StateNodes[s] = Render::TreeContainer::Create(context);
        if (!StateNodes[s]) continue;
        for (size_t i = 0; i < States[s].GetSize(); ++i)
            if (Render::TreeNode* child = States[s][i]->GetRenderNode()) StateNodes[s]->Add(child);
    }
    if (StateNodes[Shown]) node->Add(StateNodes[Shown]);
    return node;
}

void Button::OnPlaced()
{
    if (Built) return;
    Built = true;
    if (pScriptPeer && pScriptPeer->BuildButtonStates()) return;
    static constexpr uint8_t kStateBits[StateCount] = {ButtonDef::State_Up, ButtonDef::State_Over, ButtonDef::State_Down,
                                                       ButtonDef::State_HitTest};
    for (size_t r = 0; r < pDef->GetRecordCount(); ++r) {
        const ButtonDef::ButtonRecord& rec = pDef->GetRecord(r);
        for (unsigned s = 0; s < StateCount; ++s) {
            if (!(rec.StateFlags & kStateBits[s])) continue;
            Ptr<DisplayObject> object = Ptr<DisplayObject>::Adopt(CreateCharacter(rec.CharacterId));
            if (!object) continue;
            object->SetDepth(int32_t(rec.Depth));
            object->SetMatrix(rec.Matrix);
            object->SetCxform(rec.ColorTransform);
            if (rec.BlendMode) object->SetBlendMode(rec.BlendMode);
            if (rec.Filters) ApplyFilters(object.Get(), rec.Filters.Get());
            object->SetStateFlag(DOState_TimelinePlaced);
            // Records keep depth order inside a state.
            size_t at = States[s].GetSize();
            while (at > 0 && States[s][at - 1]->GetDepth() > object->GetDepth()) --at;
            if (!States[s].InsertAt(at, object)) continue;
            if (s < State_HitTest && StateNodes[s])
                if (Render::TreeNode* child = object->GetRenderNode()) StateNodes[s]->Insert(at, child);
            object->OnPlaced();
        }
    }
}

void Button::ShowState(StateIndex state)
{
    if (state >= State_HitTest || state == Shown) return;
    auto* node = static_cast<Render::TreeContainer*>(PeekRenderNode());
    if (node) {
        if (node->GetChildCount()) node->Remove(0, node->GetChildCount());
        if (StateNodes[state]) node->Add(StateNodes[state]);
    }
    Shown = state;
}

void Button::SetStateObject(StateIndex state, DisplayObject* object, bool adopt)
{
    if (state >= StateCount) return;
    Ptr<DisplayObject> keep(object);
    for (size_t i = 0; i < States[state].GetSize(); ++i)
        if (States[state][i]->GetParent() == this && States[state][i].Get() != object) States[state][i]->SetParent(nullptr);
    Render::TreeContainer* stateNode = state < State_HitTest ? StateNodes[state] : nullptr;
    if (stateNode && stateNode->GetChildCount()) stateNode->Remove(0, stateNode->GetChildCount());
    States[state].Clear();
    if (!object) return;
    if (!States[state].PushBack(keep)) return;
    if (adopt) object->SetParent(this);
    if (stateNode)
        if (Render::TreeNode* child = object->GetRenderNode()) stateNode->Add(child);
    auto* node = static_cast<Render::TreeContainer*>(PeekRenderNode());
    if (state == Shown && node) {
        if (node->GetChildCount()) node->Remove(0, node->GetChildCount());
        if (stateNode) node->Add(stateNode);
    }
}

Render::RectF Button::StateBounds(const Render::Matrix2x4& m, bool strokes) const
{
    Render::RectF result;
    bool any = false;
    const auto& list = States[Shown];
    for (size_t i = 0; i < list.GetSize(); ++i) {
        Render::Matrix2x4 cm = list[i]->GetContentMatrix();
        cm.Append(m);
        const Render::RectF b = list[i]->GetShownBounds(cm, strokes);
        if (b.x1 == 0 && b.y1 == 0 && b.x2 == 0 && b.y2 == 0) continue;
        if (!any) result = b;
        else result.Union(b);
        any = true;
    }
    return result;
}

bool Button::PointTestLocal(float x, float y, bool testShape) const
{
    const auto& list = States[State_HitTest];
    for (size_t i = list.GetSize(); i-- > 0;) {
        // A hit-state object in 3D is hit where its plane shows the point.
        float lx, ly;
        list[i]->ParentToLocal(x, y, &lx, &ly);
        if (list[i]->PointTestLocal(lx, ly, testShape)) return true;
    }
    return false;
}

void Button::OnEventUnload()
{
    for (auto& list : States)
        for (size_t i = 0; i < list.GetSize(); ++i) list[i]->OnEventUnload();
    DisplayObjContainer::OnEventUnload();
}

void Button::OnEventReload()
{
    DisplayObjContainer::OnEventReload();
    for (auto& list : States)
        for (size_t i = 0; i < list.GetSize(); ++i) list[i]->OnEventReload();
}

} // namespace Vantorium::Wqo
