// The key system fonts are shared by in a resource library: the provider, the name lower-cased
// and the bold and italic bits. Two movies asking one provider for the same font in other letter
// cases share one font resource.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/player/FontProvider.h"
#include "ui/player/ResourceKey.h"

#include <cstdint>

namespace Vantorium::Wqo {

class FontResource;
class ResourceWeakLib;

class WqoSystemFontResourceKey : public RefCountBase<WqoSystemFontResourceKey, 2> {
public:
    WqoSystemFontResourceKey(const char* name, uint32_t fontFlags, FontProvider* provider);

    // A key over this key data.
    ResourceKey MakeKey();

    String Name;
    uint32_t FontFlags;
    Ptr<FontProvider> pProvider;
};

// The system font resource of (name, style) from the provider, shared through the library: made
// by the first caller, waited for by callers that come while it is made. One reference for the
// caller, or null when the provider has no such font.
FontResource* GetSystemFontResource(const char* name, uint32_t fontFlags, FontProvider* provider,
                                    ResourceWeakLib* lib);

} // namespace Vantorium::Wqo
