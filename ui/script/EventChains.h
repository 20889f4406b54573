// EventChains: for each broadcast event id, the display objects listening for it, held weakly:
// an object never stays alive because it listens. A place whose object is gone is dropped while
// the chain is searched or broadcast to; a removed object leaves an empty place until then.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantorium::Wqo {

class DisplayObjectBase;

class EventChains {
public:
    // Broadcast ids and the listener bits they set.
    enum : uint32_t {
        Event_EnterFrame = 2,
        Event_Activate = 0x1000011,
        Event_Deactivate = 0x1000012,
        Event_Render = 0x1000013,
        Event_Resize = 0x1000014,
        Event_FrameConstructed = 0x1000015,
        Event_ExitFrame = 0x1000016,
    };
    static uint32_t ListenerBit(uint32_t eventId);

    EventChains() = default;
    ~EventChains() { Clear(); }
    EventChains(const EventChains&) = delete;
    EventChains& operator=(const EventChains&) = delete;

    // False when the object cannot be referred to weakly (no memory); already there is true.
    bool Add(uint32_t id, DisplayObjectBase* object);
    void Remove(uint32_t id, DisplayObjectBase* object);
    void Clear();
    // Places of a chain, empty ones included (0 for a chain never made).
    size_t GetPlaceCount(uint32_t id) const;

    // Calls deliver(object) for each live listener in order, holding a reference during the
    // call; dead and empty places are dropped as they are met. Listeners added meanwhile are
    // reached in the same pass.
    template <typename Deliver> void Broadcast(uint32_t id, Deliver&& deliver)
    {
        for (size_t i = 0;;) {
            std::vector<WeakPtrProxy*>* places = Find(id);
            if (!places || i >= places->size()) return;
            DisplayObjectBase* object = ObjectOf((*places)[i]);
            if (!object) {
                if ((*places)[i]) (*places)[i]->Release();
                places->erase(places->begin() + std::ptrdiff_t(i));
                continue;
            }
            Ptr<DisplayObjectBase> hold(object);
            deliver(object);
            ++i;
        }
    }

private:
    struct Chain {
        uint32_t Id;
        std::vector<WeakPtrProxy*> Places; // counted proxies; null: an emptied place
    };
    std::vector<WeakPtrProxy*>* Find(uint32_t id);
    static DisplayObjectBase* ObjectOf(WeakPtrProxy* proxy);

    std::vector<Chain> Chains;
};

} // namespace Vantorium::Wqo
