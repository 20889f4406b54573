// FontLib (state type 17): fonts kept in movies the host loaded for the purpose, found by name
// and style for any movie. What it holds and how it searches is the host's choice.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/FontResource.h"
#include "ui/player/MovieDefImpl.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ResourceWeakLib;
class StateBag;

class FontLib : public RefCountBase<FontLib, 2> {
public:
    struct FontResult {
        Ptr<FontResource> pFontResource;
        Ptr<MovieDefImpl> pMovieDef; // the definition the font came from
    };
    // False when the library has no such font.
    virtual bool FindFont(FontResult* out, const char* name, uint32_t fontFlags, MovieDefImpl* forDef,
                          StateBag* states, ResourceWeakLib* lib) = 0;
};

} // namespace Vantorium::Wqo
