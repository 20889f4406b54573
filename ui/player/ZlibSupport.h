// ZlibSupport: the zlib support state (type 26): makes the inflating file through which the
// loader reads compressed movies and image data.
#pragma once

#include "ui/kernel/ArrayData.h"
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
    // The same into an array that grows with what the stream really gives (pieces of at most
    // kInflatePiece, then doubling), so a size that lies costs no more than the stream holds.
    bool InflateInto(const uint8_t* in, uint64_t inSize, ArrayData<uint8_t>* out, uint64_t outSize);
    static constexpr uint64_t kInflatePiece = uint64_t(1) << 16;
};

} // namespace Vantorium::Wqo
