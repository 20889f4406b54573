// A small event map: at most one handler {callback, context} per int event id. Firing an id calls
// its handler with the context and one untyped argument; an id without handler gives false. The
// viewport is one, and tells the application, the renderer and the UI through it what happened.
#pragma once

#include "sdk/core/QelRedBlackTree.h"

namespace Tessarin {

using EventCallback = bool (*)(void* context, void* argument);

struct EventHandler {
    EventCallback callback = nullptr;
    void* context = nullptr;
};

class CallbackEmitter {
public:
    CallbackEmitter() = default;
    virtual ~CallbackEmitter();
    CallbackEmitter(const CallbackEmitter&) = delete;
    CallbackEmitter& operator=(const CallbackEmitter&) = delete;

    // Inserts the handler or replaces the one the id has; true.
    bool Register(int id, const EventHandler& handler);
    // Removes the id's handler; false when it had none.
    bool Unregister(int id);
    // The id's handler; false when it has none.
    bool GetHandler(int id, EventHandler& handler) const;
    // The handler's result; false for an id without handler or with a null callback.
    bool Fire(int id, void* argument = nullptr);

private:
    QelRedBlackTree<int, EventHandler> mHandlers;
};

} // namespace Tessarin
