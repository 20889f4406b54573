// RenderQueueItem: what the render queue holds: an interface (the kind, usually a static object
// or the primitive itself) and a data word that belongs to it. Prepare answers 0 when the item is
// ready to emit; anything else means it cannot go on until the prepared items are emitted, and 1
// also asks the following preparations to wait for cache space. EmitToHAL issues the HAL calls.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

class RenderQueueProcessor;

struct RenderQueueItem {
    class Interface {
    public:
        virtual ~Interface() = default;
        virtual int Prepare(RenderQueueItem& item, RenderQueueProcessor& processor, bool wait)
        {
            (void)item, (void)processor, (void)wait;
            return 0;
        }
        virtual void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) { (void)item, (void)processor; }
    };

    Interface* pInterface = nullptr;
    uintptr_t Data = 0;

    bool operator==(const RenderQueueItem&) const = default;
    bool IsNull() const { return pInterface == nullptr; }
};

} // namespace Vantorium::Render
