#include "ui/script/ScriptSimpleButton.h"

#include "ui/player/Button.h"
#include "ui/player/ButtonDef.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/PlaceObjectTag.h"
#include "ui/player/Sprite.h"
#include "ui/script/ScriptContainer.h"

namespace Vantorium::Wqo {

ScriptSimpleButton::ScriptSimpleButton(DisplayObjectBase* display, ScriptMovieRoot* root)
    : ScriptInteractiveObject(display, root)
{
    if (InteractiveObject* io = GetInteractive())
        io->SetInputFlag(IOFlag_TabEnabled | IOFlag_TabEnabledSet);
}

void ScriptSimpleButton::OnStateChange(int code) { ShowState(code == 1 ? 2u : code == 2 ? 1u : 0u); }

void ScriptSimpleButton::ShowState(unsigned record)
{
    if (record > Button::State_Down || !pDisplay || pDisplay->GetObjectType() != DisplayObjectBase::Type_Button) return;
    if (pDisplay->IsUnloading() || pDisplay->GetDepth() < -1) return;
    static_cast<Button*>(pDisplay)->ShowState(Button::StateIndex(record));
}

bool ScriptSimpleButton::BuildButtonStates()
{
    if (!pDisplay || pDisplay->GetObjectType() != DisplayObjectBase::Type_Button) return false;
    auto* button = static_cast<Button*>(pDisplay);
    auto* def = static_cast<ButtonDef*>(button->GetCharacterDef());
    MovieDefImpl* defImpl = button->GetResourceMovieDef();
    MovieImpl* movie = button->GetMovieImpl();
    if (!def || !defImpl || !movie) return false;
    Ptr<CharacterDef> empty = Ptr<CharacterDef>::Adopt(defImpl->GetCharacterDef(MovieDataDef::kEmptySpriteId));
    if (!empty || empty->GetType() != CharacterDef::Sprite) return false;
    Ptr<Button> keep(button);
    static constexpr uint8_t kStateBits[Button::StateCount] = {ButtonDef::State_Up, ButtonDef::State_Over,
                                                               ButtonDef::State_Down, ButtonDef::State_HitTest};
    Ptr<Sprite> states[Button::StateCount];
    for (size_t r = 0; r < def->GetRecordCount(); ++r) {
        const ButtonDef::ButtonRecord& rec = def->GetRecord(r);
        for (unsigned s = 0; s < Button::StateCount; ++s) {
            if (!(rec.StateFlags & kStateBits[s])) continue;
            if (!states[s]) {
                Ptr<DisplayObject> made = Ptr<DisplayObject>::Adopt(DisplayObjContainer::MakeCharacterObject(
                    movie, defImpl, nullptr, MovieDataDef::kEmptySpriteId, empty.Get()));
                if (!made || !made->IsSprite()) continue;
                states[s] = static_cast<Sprite*>(made.Get());
                states[s]->SetStateFlag(DOState_TimelinePlaced);
                button->SetStateObject(Button::StateIndex(s), made.Get(), true);
                movie->LinkInteractiveSubtree(states[s].Get());
                states[s]->OnPlaced();
            }
            PlaceObjectTag tag;
            tag.Flags = PlaceObjectTag::Has_Character | PlaceObjectTag::Has_Matrix | PlaceObjectTag::Has_Cxform;
            if (rec.BlendMode) {
                tag.Flags |= PlaceObjectTag::Has_BlendMode;
                tag.BlendMode = rec.BlendMode;
            }
            tag.Depth = rec.Depth;
            tag.CharacterId = rec.CharacterId;
            tag.Matrix = rec.Matrix;
            tag.ColorTransform = rec.ColorTransform;
            states[s]->PlaceTimelineObject(tag, 0);
        }
    }
    return true;
}

void ScriptSimpleButton::SetButtonState(unsigned state, DisplayObjectBase* object)
{
    if (state >= Button::StateCount || !pDisplay || pDisplay->GetObjectType() != DisplayObjectBase::Type_Button) return;
    auto* button = static_cast<Button*>(pDisplay);
    Ptr<Button> keep(button);
    auto* child = static_cast<DisplayObject*>(object);
    Ptr<DisplayObject> held(child);
    ArrayData<Ptr<DisplayObject>> before;
    for (size_t i = 0; i < button->GetStateObjectCount(Button::StateIndex(state)); ++i)
        before.PushBack(Ptr<DisplayObject>(button->GetStateObject(Button::StateIndex(state), i)));
    bool adopt = false;
    if (child && child->GetParent() && child->GetParent() != button) {
        DisplayObjContainer* old = child->GetParent();
        if (auto* peer = dynamic_cast<ScriptContainer*>(Of(old))) adopt = peer->RemoveChild(child) != nullptr;
        else if (const intptr_t at = old->GetDisplayList().Find(child); at >= 0) adopt = old->RemoveChildAt(size_t(at));
        // A removal unloads; the state shows it again.
        if (adopt && child->IsUnloading()) child->OnEventReload();
    }
    button->SetStateObject(Button::StateIndex(state), child, adopt);
    // The interactive list: the new content where the button's children go, what left to the end.
    MovieImpl* movie = button->GetMovieImpl();
    if (child && child->IsInteractive()) movie->LinkInteractiveSubtree(static_cast<InteractiveObject*>(child));
    for (size_t i = 0; i < before.GetSize(); ++i)
        if (before[i].Get() != child && before[i]->IsInteractive() && !before[i]->GetParent())
            movie->RelinkInteractiveList(static_cast<InteractiveObject*>(before[i].Get()));
}

} // namespace Vantorium::Wqo
