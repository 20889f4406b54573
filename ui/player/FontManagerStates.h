// FontManagerStates: the states a movie's font managers consult: font library (17), font map
// (20), font provider (19) and one more (1) they leave alone. Other types are asked of the
// parent bag. Set replaces the states that differ and says which did.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/FontLib.h"
#include "ui/player/FontMap.h"
#include "ui/player/FontProvider.h"

#include <cstdint>

namespace Vantorium::Wqo {

class StateBag;

class FontManagerStates : public RefCountBaseNTS<FontManagerStates, 2> {
public:
    enum ChangeMask : uint8_t { Changed_FontLib = 1, Changed_FontMap = 2, Changed_FontProvider = 4, Changed_Other = 8 };

    explicit FontManagerStates(StateBag* parent = nullptr) : pParent(parent) {}

    // The state of a type with a reference, or null.
    RefCountImpl* GetStateAddRef(uint32_t type) const;
    uint8_t SetStates(FontLib* lib, FontMap* map, FontProvider* provider, RefCountImpl* other);

    FontLib* GetFontLib() const { return pFontLib.Get(); }
    FontMap* GetFontMap() const { return pFontMap.Get(); }
    FontProvider* GetFontProvider() const { return pFontProvider.Get(); }
    StateBag* GetParent() const { return pParent; }

private:
    Ptr<FontLib> pFontLib;
    Ptr<FontMap> pFontMap;
    Ptr<FontProvider> pFontProvider;
    Ptr<RefCountImpl> pOther;
    StateBag* pParent;
};

} // namespace Vantorium::Wqo
