#include "viewer/CallbackEmitter.h"

namespace Tessarin {

CallbackEmitter::~CallbackEmitter() = default;

bool CallbackEmitter::Register(int id, const EventHandler& handler)
{
    const auto result = mHandlers.Insert(id, handler);
    if (!result.node) return false;
    result.node->value = handler;
    return true;
}

bool CallbackEmitter::Unregister(int id)
{
    return mHandlers.RemoveKey(id);
}

bool CallbackEmitter::GetHandler(int id, EventHandler& handler) const
{
    const auto* node = mHandlers.Find(id);
    if (!node) return false;
    handler = node->value;
    return true;
}

bool CallbackEmitter::Fire(int id, void* argument)
{
    const auto* node = mHandlers.Find(id);
    if (!node || !node->value.callback) return false;
    // A copy: the handler may register or remove handlers while it runs.
    const EventHandler handler = node->value;
    return handler.callback(handler.context, argument);
}

} // namespace Tessarin
