#include "ui/script/ScriptSprite.h"

#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/DoABCTag.h"
#include "ui/script/ScriptMovieRoot.h"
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

bool ScriptSprite::HasNoParent() const { return pDisplay->GetParent() == nullptr; }

} // namespace Vantorium::Wqo
