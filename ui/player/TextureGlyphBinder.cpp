#include "ui/player/TextureGlyphBinder.h"

#include "ui/player/ImageResource.h"
#include "ui/player/MovieDefImpl.h"

namespace Vantorium::Wqo {

void TextureGlyphBinder::Visit(unsigned, Render::TextureGlyph* glyph)
{
    if (!pBinding || !glyph || glyph->GetImage() || glyph->ImageResourceIndex < 0) return;
    Resource* resource = pBinding->GetResourceAtBindIndex(uint32_t(glyph->ImageResourceIndex));
    if (!resource) return;
    if (Resource::IsImageType(resource->GetResourceTypeCode())) {
        if (Render::Image* image = static_cast<ImageResource*>(resource)->GetImage()) {
            image->AddRef();
            glyph->SetImage(image);
            glyph->ImageResourceIndex = -1;
        }
    }
    resource->Release();
}

} // namespace Vantorium::Wqo
