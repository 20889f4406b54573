// MappedTextureBase: a back end's view of some levels of a texture in CPU memory. Its level-count
// word says whether it is in use: 0 free, -1 being claimed, otherwise the mapped level count, so
// the manager's shared mapping can be claimed with one compare-and-swap.
#pragma once

#include "ui/render/image/ImageData.h"

#include <atomic>
#include <cstdint>

namespace Vantorium::Render {

class Texture;

class MappedTextureBase {
public:
    virtual ~MappedTextureBase() = default;
    // Maps the levels and describes them in Data; false when the device refuses.
    virtual bool Map(Texture* texture, unsigned firstLevel, unsigned levelCount) = 0;
    // Ends the mapping (apply: the written texels reach the texture) and returns the texture.
    virtual Texture* Unmap(bool apply);

    // Claims a free mapping for one user; false when someone else holds it.
    bool TryClaim()
    {
        int32_t expected = 0;
        return LevelCount.compare_exchange_strong(expected, -1);
    }
    void Release() { LevelCount.store(0); }

    Texture* pTexture = nullptr;
    uint32_t FirstLevel = 0;
    std::atomic<int32_t> LevelCount{0};
    ImageData Data;
};

} // namespace Vantorium::Render
