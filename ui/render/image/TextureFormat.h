// TextureFormat: a back end's description of one texture format it can make: the image format
// code it serves and the row copy function that writes image rows into its memory. The texture
// manager owns its descriptions.
#pragma once

#include "ui/render/image/ImagePlane.h"
#include "ui/render/image/RowConverters.h"

#include <cstdint>

namespace Vantorium::Render {

class TextureFormat {
public:
    TextureFormat(uint32_t format, RowCopyFunc copy = CopyBytes) : Format(format), Copy(copy) {}
    virtual ~TextureFormat() = default;
    virtual uint32_t GetImageFormat() const { return Format; }
    virtual RowCopyFunc GetRowCopy() const { return Copy; }

private:
    uint32_t Format;
    RowCopyFunc Copy;
};

} // namespace Vantorium::Render
