// Events and their handlers. An event class has a type id drawn once from a process-wide registry
// that maps event names to ids (the first name gets 2, each new name the next id; ids are stable
// for the process). A handler listens to one type id and sits in at most one emitter list; its
// destructor takes it out of that list, even while the emitter is walking it.
#pragma once

class QelEmitter;

// The id of an event name: an existing one, or the next free id for a new name. -1 for a null or
// empty name, or when the registry cannot grow.
int QelGetEventTypeId(const char* name);

class QelEventBase {
public:
    virtual ~QelEventBase() = default;
    virtual int GetTypeId() const = 0;
    virtual const char* GetEventName() const = 0;
};

// Base of concrete events: Derived provides `static constexpr const char* kEventName`.
template <typename Derived> class QelTypedEvent : public QelEventBase {
public:
    static int GetStaticTypeId()
    {
        static const int id = QelGetEventTypeId(Derived::kEventName);
        return id;
    }
    int GetTypeId() const override { return GetStaticTypeId(); }
    const char* GetEventName() const override { return Derived::kEventName; }
};

// A link of an emitter's circular list. The list head's owner is null; a handler's link has the
// handler as owner and null neighbours while it is in no list.
struct QelEventHandlerLink {
    QelEventHandlerLink* next = nullptr;
    QelEventHandlerLink* previous = nullptr;
    void* owner = nullptr;
};

// Handlers are allocated with QelNew (QelMalloc): an emitter destroys and frees the handlers it holds.
class QelEventHandler {
public:
    QelEventHandler() = default;
    QelEventHandler(const QelEventHandler&) = delete;
    QelEventHandler& operator=(const QelEventHandler&) = delete;

    // The event type id this handler listens to.
    virtual int GetHandlerEventType() const = 0;
    virtual void FunctionCall(const QelEventBase& event) = 0;
    virtual ~QelEventHandler();

    bool IsListening() const { return mLink.next != nullptr; }

private:
    friend class QelEmitter;
    void Unlink();

    QelEventHandlerLink mLink;
};

// Calls listener->method(event) for events of type EventType.
template <typename EventType, typename Listener> class QelMemberEventHandler : public QelEventHandler {
public:
    using Method = void (Listener::*)(const EventType* event);

    QelMemberEventHandler(Listener* listener, Method method) : mListener(listener), mMethod(method) {}
    int GetHandlerEventType() const override { return EventType::GetStaticTypeId(); }
    void FunctionCall(const QelEventBase& event) override
    {
        (mListener->*mMethod)(static_cast<const EventType*>(&event));
    }

private:
    Listener* mListener;
    Method mMethod;
};

// Calls function(event, user data) for events of type EventType.
template <typename EventType> class QelFunctionEventHandler : public QelEventHandler {
public:
    using Function = void (*)(const EventType* event, void* userData);

    QelFunctionEventHandler(Function function, void* userData) : mFunction(function), mUserData(userData) {}
    int GetHandlerEventType() const override { return EventType::GetStaticTypeId(); }
    void FunctionCall(const QelEventBase& event) override
    {
        mFunction(static_cast<const EventType*>(&event), mUserData);
    }

private:
    Function mFunction;
    void* mUserData;
};
