// ZlibSupport: the zlib support state (type 26): makes the inflating file through which the
// loader reads compressed movies and image data.
#pragma once

#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium {
class File;
}

namespace Vantorium::Wqo {

class ZlibSupport : public State {
public:
    // zlib cannot expand a stream by more than about 1032 to 1: sizes past that are lies.
    static constexpr uint64_t kMaxInflateRatio = 1032;

    ZlibSupport() : State(StateBag::State_ZlibSupport) {}
    // A file reading the inflated rest of source (one reference for the caller), or null.
    virtual File* CreateZlibFile(File* source);
    // One-shot inflate of a whole zlib stream into exactly outSize bytes; false when the stream is
    // broken or gives another size.
    virtual bool InflateExact(const uint8_t* in, uint64_t inSize, uint8_t* out, uint64_t outSize);
};

} // namespace Vantorium::Wqo
