// QelEmitter: the handlers of one object (or plug-in container), called synchronously for each
// event whose type id they listen to, in registration order. The emitter owns the handlers added
// to it: removal and destruction destroy them and return their memory with QelFree. The list
// head is made on the first AddListener and kept until the emitter goes.
// A handler may add or remove handlers (itself included) while it is being called: a removed
// handler is skipped, an added one is appended and called when the walk reaches it.
#pragma once

#include "sdk/object/QelEventBase.h"

struct QelEmitterHead;

class QelEmitter {
public:
    QelEmitter() = default;
    QelEmitter(const QelEmitter&) = delete;
    QelEmitter& operator=(const QelEmitter&) = delete;
    ~QelEmitter();

    // Appends the handler; one already in a list (this one or another) is moved to the end of this
    // one. Nothing happens when the list head cannot be allocated (the handler stays unowned).
    void AddListener(QelEventHandler& handler);
    // Destroys and frees the handler when it is in this list; otherwise nothing changes.
    void RemoveListener(QelEventHandler& handler);
    // Calls every handler listening to the event's type id; the event stays the caller's.
    void Emit(const QelEventBase& event) const;

    bool HasListeners() const;

private:
    QelEmitterHead* mHead = nullptr;
};
