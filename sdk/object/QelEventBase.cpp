#include "sdk/object/QelEventBase.h"

#include "sdk/core/QelNameMap.h"

#include <cstdint>

namespace {

// Ids start at 2; the map is case-sensitive and lives for the process.
constexpr int kFirstEventTypeId = 2;

struct EventTypeRegistry {
    QelNameMap names{20};
    int nextId = kFirstEventTypeId;

    EventTypeRegistry() { names.caseSensitive = true; }
};

EventTypeRegistry& Registry()
{
    static EventTypeRegistry registry;
    return registry;
}

} // namespace

int QelGetEventTypeId(const char* name)
{
    if (!name || !*name) return -1;
    EventTypeRegistry& registry = Registry();
    int index = -1;
    void* value = registry.names.Find(name, &index);
    if (index >= 0) return int(reinterpret_cast<intptr_t>(value));
    const int id = registry.nextId;
    if (!registry.names.Add(name, reinterpret_cast<void*>(intptr_t(id)))) return -1;
    ++registry.nextId;
    return id;
}

QelEventHandler::~QelEventHandler()
{
    Unlink();
}
