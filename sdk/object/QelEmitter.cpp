#include "sdk/object/QelEmitter.h"

#include "sdk/core/QelMemory.h"

namespace {

// The position of one running Emit; nested emissions stack their cursors.
struct EmitCursor {
    QelEventHandlerLink* next;
    EmitCursor* outer;
};

// Destroys a handler and returns its block, whatever base sub-object the list points at.
void DestroyHandler(QelEventHandler* handler)
{
    void* block = dynamic_cast<void*>(handler);
    handler->~QelEventHandler();
    QelFree(block);
}

} // namespace

// The list head: a link without owner, first member so a link of the head converts back to it.
struct QelEmitterHead {
    QelEventHandlerLink link;
    EmitCursor* cursors = nullptr;
};

void QelEventHandler::Unlink()
{
    if (!mLink.next) return;
    // The head is the one link without owner; running emissions must not step onto this link.
    QelEventHandlerLink* l = mLink.next;
    while (l->owner) l = l->next;
    auto* head = reinterpret_cast<QelEmitterHead*>(l);
    for (EmitCursor* c = head->cursors; c; c = c->outer)
        if (c->next == &mLink) c->next = mLink.next;
    mLink.previous->next = mLink.next;
    mLink.next->previous = mLink.previous;
    mLink.next = mLink.previous = nullptr;
    mLink.owner = nullptr;
}

QelEmitter::~QelEmitter()
{
    if (!mHead) return;
    QelEventHandlerLink* head = &mHead->link;
    while (head->next != head) DestroyHandler(static_cast<QelEventHandler*>(head->next->owner));
    QelDelete(mHead);
    mHead = nullptr;
}

void QelEmitter::AddListener(QelEventHandler& handler)
{
    if (!mHead) {
        mHead = QelNew<QelEmitterHead>();
        if (!mHead) return;
        mHead->link.next = mHead->link.previous = &mHead->link;
    }
    // A handler sits in one list only; linking it twice would corrupt both.
    handler.Unlink();
    QelEventHandlerLink& link = handler.mLink;
    QelEventHandlerLink* head = &mHead->link;
    link.owner = &handler;
    link.next = head;
    link.previous = head->previous;
    head->previous->next = &link;
    head->previous = &link;
}

void QelEmitter::RemoveListener(QelEventHandler& handler)
{
    if (!mHead) return;
    QelEventHandlerLink* head = &mHead->link;
    for (QelEventHandlerLink* l = head->next; l != head; l = l->next) {
        if (l->owner == &handler) {
            DestroyHandler(&handler);
            return;
        }
    }
}

void QelEmitter::Emit(const QelEventBase& event) const
{
    if (!mHead) return;
    const int type = event.GetTypeId();
    QelEventHandlerLink* head = &mHead->link;
    EmitCursor cursor{head->next, mHead->cursors};
    mHead->cursors = &cursor;
    while (cursor.next != head) {
        // Step first: the handler may remove itself (or the next one) while it runs.
        auto* handler = static_cast<QelEventHandler*>(cursor.next->owner);
        cursor.next = cursor.next->next;
        if (handler->GetHandlerEventType() == type) handler->FunctionCall(event);
    }
    mHead->cursors = cursor.outer;
}

bool QelEmitter::HasListeners() const
{
    return mHead && mHead->link.next != &mHead->link;
}
