#include "ui/script/DoABCTag.h"

#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/Sprite.h"
#include "ui/script/ScriptMovieRoot.h"

namespace Vantorium::Wqo {

void DoABCTag::Execute(ScriptMovieRoot& root, Sprite* sprite) const
{
    if (!pBuffer || root.ExecuteAbc(pBuffer.Get(), sprite)) return;
    MovieDefImpl* def = sprite ? sprite->GetResourceMovieDef() : nullptr;
    root.LogError("Can't execute ABC from %s", def ? def->GetDataDef()->GetFileURL().ToCStr() : "");
}

} // namespace Vantorium::Wqo
