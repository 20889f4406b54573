// ScriptCollectStats: what one collection did, and the movie's optional receiver of the figures.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Wqo {

// Supplied by the movie; told the roots processed, then the smaller of roots and objects freed.
class ScriptCollectStatsReceiver : public RefCountImpl {
public:
    virtual void OnRootsProcessed(uint32_t roots) = 0;
    virtual void OnRootsOrFreed(uint32_t count) = 0;
};

struct ScriptCollectStats {
    Ptr<ScriptCollectStatsReceiver> Receiver;
    uint32_t RootsProcessed = 0;
    uint32_t RootsOrFreed = 0;
    uint32_t Scanned = 0;
    uint32_t Freed = 0;
    uint32_t Generations = 0;
};

} // namespace Vantorium::Wqo
