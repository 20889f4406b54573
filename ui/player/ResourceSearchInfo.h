// ResourceSearchInfo: what a movie definition's font lookup tells a search log: how the font was
// found (or why not), the import files it looked through and the file of a hit.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/String.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct ResourceSearchInfo {
    enum SearchStatus : uint32_t {
        NotFound = 0,
        FoundInResources = 1,
        FoundInResourcesNeedFaux = 3,
        FoundInResourcesNoGlyphs = 2,
        FoundInImports = 4,
        FoundInImportsFontLib = 5,
        FoundInExports = 6,
    };
    uint32_t Status = NotFound;
    ArrayData<String> ImportSearchUrls;
    String ImportFoundUrl;

    // Each file once.
    void AddImportUrl(const String& url);
};

} // namespace Vantorium::Wqo
