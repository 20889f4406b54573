#include "ui/player/FontResource.h"

#include "ui/player/FontDataBound.h"
#include "ui/player/MovieDefImpl.h"

namespace Vantorium::Wqo {

void FontResource::BindTextures(MovieDef* binding)
{
    if (!pFont || !pFont->GetTextureGlyphData() || dynamic_cast<FontDataBound*>(pFont.Get())) return;
    pFont = Ptr<Render::Font>::Adopt(new FontDataBound(pFont.Get(), dynamic_cast<MovieDefImpl*>(binding ? binding : pBinding)));
}

} // namespace Vantorium::Wqo
