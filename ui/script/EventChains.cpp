#include "ui/script/EventChains.h"

#include "ui/player/DisplayObjectBase.h"

namespace Vantorium::Wqo {

uint32_t EventChains::ListenerBit(uint32_t eventId)
{
    switch (eventId) {
    case Event_EnterFrame: return 0x01;
    case Event_Activate: return 0x02;
    case Event_Deactivate: return 0x04;
    case Event_Render: return 0x08;
    case Event_Resize: return 0x10;
    case Event_FrameConstructed: return 0x20;
    case Event_ExitFrame: return 0x40;
    default: return 0;
    }
}

DisplayObjectBase* EventChains::ObjectOf(WeakPtrProxy* proxy)
{
    if (!proxy || !proxy->GetObject()) return nullptr;
    auto* base = static_cast<RefCountWeakSupportImpl*>(proxy->GetObject());
    auto* object = static_cast<DisplayObjectBase*>(base);
    // An object whose destruction has begun is gone too.
    return object->GetRefCount() > 0 ? object : nullptr;
}

std::vector<WeakPtrProxy*>* EventChains::Find(uint32_t id)
{
    for (Chain& c : Chains)
        if (c.Id == id) return &c.Places;
    return nullptr;
}

bool EventChains::Add(uint32_t id, DisplayObjectBase* object)
{
    if (!object) return false;
    std::vector<WeakPtrProxy*>* places = Find(id);
    if (!places) {
        Chains.push_back(Chain{id, {}});
        places = &Chains.back().Places;
    }
    for (WeakPtrProxy*& place : *places) {
        DisplayObjectBase* listener = ObjectOf(place);
        if (listener == object) return true;
        if (!listener && place) {
            place->Release();
            place = nullptr;
        }
    }
    WeakPtrProxy* proxy = object->CreateWeakProxy();
    if (!proxy) return false;
    places->push_back(proxy);
    return true;
}

void EventChains::Remove(uint32_t id, DisplayObjectBase* object)
{
    std::vector<WeakPtrProxy*>* places = Find(id);
    if (!places) return;
    for (WeakPtrProxy*& place : *places) {
        if (place && ObjectOf(place) == object) {
            place->Release();
            place = nullptr;
            return;
        }
    }
}

void EventChains::Clear()
{
    for (Chain& c : Chains)
        for (WeakPtrProxy* place : c.Places)
            if (place) place->Release();
    Chains.clear();
}

size_t EventChains::GetPlaceCount(uint32_t id) const
{
    for (const Chain& c : Chains)
        if (c.Id == id) return c.Places.size();
    return 0;
}

} // namespace Vantorium::Wqo
