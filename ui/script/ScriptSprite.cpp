#include "ui/script/ScriptSprite.h"

#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/DoABCTag.h"
#include "ui/script/ScriptMouseInput.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

namespace Vantorium::Wqo {

ScriptSprite::ScriptSprite(Sprite* sprite, ScriptMovieRoot* root)
    : ScriptContainer(sprite, root), FrameCount(sprite && sprite->GetSpriteDef() ? sprite->GetFrameCount() : 0)
{
    FrameBits.assign((size_t(FrameCount) + 7) / 8, 0);
}

bool ScriptSprite::HasRunFrameScripts(uint32_t frame) const
{
    return frame < FrameCount && (FrameBits[frame / 8] & (1u << (frame % 8))) != 0;
}

void ScriptSprite::RunFrameScripts(uint32_t frame)
{
    // Frames past the count at construction have no bit to keep.
    if (frame >= FrameCount || HasRunFrameScripts(frame)) return;
    auto* sprite = static_cast<Sprite*>(pDisplay);
    MovieDefImpl* def = sprite->GetResourceMovieDef();
    // Script blocks belong to the movie's own timeline; a sprite definition has none.
    if (!def || !pRoot || sprite->GetSpriteDef() != def->GetTimeline()) return;
    MovieDataDef::LoadTaskData& data = def->GetDataDef()->GetLoadData();
    if (!data.HasFrameScriptBlocks(frame)) return;
    ArrayData<Ptr<RefCountImpl>> blocks;
    data.GetFrameScriptBlocks(frame, &blocks);
    if (blocks.GetSize() == 0) return;
    Ptr<Sprite> keep(sprite);
    FrameBits[frame / 8] |= uint8_t(1u << (frame % 8));
    for (size_t i = 0; i < blocks.GetSize(); ++i) static_cast<DoABCTag*>(blocks[i].Get())->Execute(*pRoot, sprite);
}

void ScriptSprite::MarkFrameEntered(uint32_t)
{
    SpriteFlags |= Sprite_FrameEntered;
}

bool ScriptSprite::IsMouseTarget() const
{
    if (SpriteFlags & Sprite_ButtonMode) return true;
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(GetScriptObject());
    return dispatcher && dispatcher->HasMouseListeners();
}

bool ScriptSprite::IsFocusable(unsigned reason) const
{
    if (reason == Focus_Key) return (SpriteFlags & Sprite_ButtonMode) || IsTabEnabled();
    if (reason == Focus_Script) return true;
    return IsMouseTarget();
}

bool ScriptSprite::IsTabEnabledByDefault() const
{
    return ScriptContainer::IsTabEnabledByDefault() || (SpriteFlags & Sprite_ButtonMode);
}

bool ScriptSprite::RefusesDecidedTab() const
{
    for (const DisplayObjContainer* p = pDisplay->GetParent(); p; p = p->GetParent())
        if (p->HasInputFlag(IOFlag_TabChildrenDisabled)) return true;
    return false;
}

const char* ScriptSprite::ButtonFrameLabel(const ActionEvent& event) const
{
    auto* sprite = static_cast<const Sprite*>(pDisplay);
    const bool menu = sprite->HasInputFlag(IOFlag_TrackAsMenu);
    switch (event.EventId) {
    case ScriptMouseInput::Event_MouseDown:
    case ScriptMouseInput::Event_DragOver: return "_down";
    case ScriptMouseInput::Event_RollOver: {
        MovieImpl* movie = pRoot ? pRoot->GetMovie() : nullptr;
        if (!movie || event.MouseIndex == ActionEvent::NoMouse) return nullptr;
        const MovieImpl::MouseState& mouse = movie->GetMouseState(event.MouseIndex);
        if (menu && (mouse.PrevButtons & 1)) return "_down";
        return (mouse.Buttons & 1) ? nullptr : "_over";
    }
    case ScriptMouseInput::Event_DragOut: return menu ? "_up" : "_over";
    case ScriptMouseInput::Event_MouseUp:
    case ScriptMouseInput::Event_ReleaseInside: return "_over";
    case ScriptMouseInput::Event_Release:
    case ScriptMouseInput::Event_RollOut: return "_up";
    default: return nullptr;
    }
}

bool ScriptSprite::OnEvent(const ActionEvent& event)
{
    if (!(SpriteFlags & Sprite_ButtonMode)) return ScriptContainer::OnEvent(event);
    auto* sprite = static_cast<Sprite*>(pDisplay);
    if (const char* label = ButtonFrameLabel(event); label && sprite->GetSpriteDef()) {
        // Labels are matched exactly; a timeline without any of the three never moves.
        uint32_t frame = 0;
        const String name(label);
        if (sprite->GetLabeledFrame(name, &frame)) {
            // A labelled timeline is a movie clip, whichever script class it got.
            Ptr<Sprite> keep(sprite);
            if (frame != sprite->GetCurrentFrame()) sprite->SetStateFlag(DOState_MovieClip);
            sprite->GotoFrame(frame);
        }
    }
    if (event.EventId == ScriptMouseInput::Event_PressRelease) {
        ActionEvent click = event;
        click.EventId = ScriptMouseInput::Event_Click;
        ScriptContainer::OnEvent(click);
        return true;
    }
    return ScriptContainer::OnEvent(event);
}

bool ScriptSprite::HasNoParent() const { return pDisplay->GetParent() == nullptr; }

void ScriptSprite::BindChildMember(DisplayObject* child)
{
    ScriptVM* vm = GetVM();
    ScriptObject* self = GetScriptObject();
    ScriptDisplayObject* peer = Of(child);
    ScriptObject* object = peer ? peer->GetScriptObject() : nullptr;
    if (!vm || !self || !object || child->HasStateFlag(DOState_Unnamed) || vm->IsExceptionPending()) return;
    const char* text = child->GetName().ToCStr();
    if (!text || !*text) return;
    // The player's names live in its own string table; the VM's are interned in the heap's.
    ASString name(vm->GetStringManager());
    name = text;
    self->SetProperty(Multiname(vm->GetPublicNamespace(), ScriptValue(name)), ScriptValue(object));
    ReportPending(pDisplay);
}

void ScriptSprite::AddDisplayObject(DisplayObject* child, uint32_t characterId)
{
    ScriptVM* vm = GetVM();
    if (!child) {
        MovieDefImpl* def = pDisplay->GetResourceMovieDef();
        Ptr<CharacterDef> known = def ? Ptr<CharacterDef>::Adopt(def->GetCharacterDef(characterId)) : nullptr;
        if (!known && pRoot) pRoot->LogError("Sprite::AddDisplayObject(): unknown cid = %d\n", int(characterId));
        return;
    }
    ScriptDisplayObject* peer = Of(child);
    if (!peer || !vm || !pRoot) return;
    Ptr<DisplayObject> keep(child);
    // The main movie's root has no domain of its own until its document object is made: its
    // frame's blocks loaded into the default one, and so are its children's classes found.
    peer->SetAppDomain(pAppDomain ? pAppDomain : vm->GetDefaultDomain());
    bool waits = false;
    if (!peer->GetScriptObject() && !peer->CreateScriptObject(false, &waits)) return;
    BindChildMember(child);
    if (waits) pRoot->RunPushedConstructor();
    if (ScriptSprite* sprite = peer->AsSprite()) sprite->PrepareScriptSprite();
    if (peer->AsInteractive() && child->GetParent() == pDisplay) peer->DispatchAdded(true);
}

void ScriptSprite::PrepareScriptSprite()
{
    if (SpriteFlags & Sprite_Prepared) return;
    SpriteFlags |= Sprite_Prepared;
    auto* sprite = static_cast<Sprite*>(pDisplay);
    Ptr<Sprite> keep(sprite);
    // A sprite a script made without a parent goes to the end of the list.
    const DisplayObjContainer* parent = sprite->GetParent();
    if (!sprite->IsOnInteractiveList() && (!parent || parent->IsOnInteractiveList()))
        sprite->GetMovieImpl()->PlaceInInteractiveList(sprite);
    sprite->OnPlaced();
    RunFrameScripts(0);
}

} // namespace Vantorium::Wqo
