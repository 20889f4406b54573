#include "ui/player/FontManagerStates.h"

#include "ui/player/StateBag.h"

namespace Vantorium::Wqo {

RefCountImpl* FontManagerStates::GetStateAddRef(uint32_t type) const
{
    RefCountImpl* s = nullptr;
    switch (type) {
    case StateBag::State_FontLib: s = pFontLib.Get(); break;
    case StateBag::State_FontMap: s = pFontMap.Get(); break;
    case StateBag::State_FontProvider: s = pFontProvider.Get(); break;
    case StateBag::State_Translator: s = pOther.Get(); break;
    default: return pParent ? pParent->GetStateAddRef(type) : nullptr;
    }
    if (s) s->AddRef();
    return s;
}

uint8_t FontManagerStates::SetStates(FontLib* lib, FontMap* map, FontProvider* provider, RefCountImpl* other)
{
    uint8_t changed = 0;
    if (pFontLib.Get() != lib) {
        pFontLib = lib;
        changed |= Changed_FontLib;
    }
    if (pFontMap.Get() != map) {
        pFontMap = map;
        changed |= Changed_FontMap;
    }
    if (pFontProvider.Get() != provider) {
        pFontProvider = provider;
        changed |= Changed_FontProvider;
    }
    if (pOther.Get() != other) {
        pOther = other;
        changed |= Changed_Other;
    }
    return changed;
}

} // namespace Vantorium::Wqo
