// ImageCreateArgs: what the caller wants of an image made from a file: use flags, the heap for the
// new objects, the texture manager and update sync, and the pixel format (0: the file's own).
#pragma once

#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Render {

class TextureManager;
class ImageUpdateSync;

struct ImageCreateArgs {
    uint32_t Use = 0;
    MemoryHeap* pHeap = nullptr;
    TextureManager* pManager = nullptr;
    ImageUpdateSync* pUpdateSync = nullptr;
    uint32_t Format = 0;

    // The given sync, else the manager's own, else none.
    ImageUpdateSync* GetUpdateSync() const;
};

} // namespace Vantorium::Render
