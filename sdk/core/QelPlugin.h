// Plug-ins: objects made by plug-in libraries that take part in native-format export and import.
// A library's exported "QELPluginRegistration" (container, library handle) creates its plug-ins and
// registers them with the container; "QELPluginUnregistration" takes them back and destroys them.
// A plug-in sits in at most one container list at a time; the container never owns it.
// Handlers a plug-in binds sit both on its emitter and in the plug-in's handler list: whichever of
// the two goes first destroys them, and a destroyed handler leaves both lists.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelEventBase.h"

class QelEmitter;
class QelManager;
class QelObject;
class QelPlugin;
class QelPluginContainer;
class QelScene;

// Library entry points, looked up by these names (exported with C linkage).
inline constexpr const char* kQelPluginRegistrationName = "QELPluginRegistration";
inline constexpr const char* kQelPluginUnregistrationName = "QELPluginUnregistration";
using QelPluginEntryPoint = void (*)(QelPluginContainer* container, void* library);

// A plug-in is found by exact, case-sensitive equality of name and version.
struct QelPluginDefinition {
    QelString name;
    QelString version;
};

struct QelPluginData {
    QelEmitter* emitter = nullptr;
    QelManager* manager = nullptr;
    QelPluginContainer* container = nullptr;
};

// A link of a circular doubly linked list. A list head links to itself and has no owner; a
// plug-in's node has the plug-in as owner and null links while it is in no list.
struct QelPluginListNode {
    QelPluginListNode* next = nullptr;
    QelPluginListNode* previous = nullptr;
    QelPlugin* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
    void Unlink();
};

// A link of a plug-in's handler list: the head has no owner; a handler's link has the handler
// as owner and null neighbours while it is in no list.
struct QelPluginHandlerLink {
    QelPluginHandlerLink* next = nullptr;
    QelPluginHandlerLink* previous = nullptr;
    QelEventHandler* owner = nullptr;

    void Unlink();
};

// An event handler of the kind Handler (QelMemberEventHandler, QelFunctionEventHandler) with the
// link that lists it in its plug-in.
template <typename Handler> class QelPluginBoundHandler final : public Handler {
public:
    template <typename... Args> explicit QelPluginBoundHandler(Args... args) : Handler(args...) {}
    ~QelPluginBoundHandler() override { mPluginLink.Unlink(); }

    QelPluginHandlerLink mPluginLink;
};

class QelPlugin {
public:
    QelPlugin(const QelPluginDefinition& definition, void* module);
    QelPlugin(const QelPlugin&) = delete;
    QelPlugin& operator=(const QelPlugin&) = delete;

    virtual bool OnInitialize() = 0;
    virtual bool OnTerminate() = 0;
    // Hooks of the native writer and the reader side; the defaults do nothing.
    virtual void OnBeforeWrite(QelScene* scene);
    virtual void OnWriteParameters(QelObject* parameters);
    virtual void OnAfterWrite(QelScene* scene);
    virtual void OnBeforeRead(QelScene* scene);
    virtual void OnReadParameters(QelObject* parameters);
    virtual void OnAfterRead(QelScene* scene);
    // Leaves the container list it is in and destroys the handlers it bound.
    virtual ~QelPlugin();

    // Already initialised: true, nothing done. Otherwise keeps the data, creates the
    // "PluginSettings" object in the data's manager (none without a manager), and keeps the result
    // of OnInitialize; a failed initialisation may be tried again.
    bool Initialize(const QelPluginData& data);
    // False without calling anything when not initialised; else OnTerminate's result, after which
    // the settings object is destroyed.
    bool Terminate();

    // Binds a handler to the data's emitter (the container's own one unless the loader gave
    // another) and lists it in this plug-in. Null before initialisation gave an emitter, or
    // without memory. The handler stays the emitter's and the plug-in's: either one's end, or
    // the emitter's RemoveListener, destroys it.
    template <typename EventType, typename Listener>
    QelEventHandler* Bind(Listener* listener, void (Listener::*method)(const EventType*))
    {
        if (!GetData().emitter) return nullptr;
        auto* handler = QelNew<QelPluginBoundHandler<QelMemberEventHandler<EventType, Listener>>>(listener, method);
        return handler ? AdoptHandler(handler, handler->mPluginLink) : nullptr;
    }
    template <typename EventType>
    QelEventHandler* Bind(void (*function)(const EventType*, void*), void* userData)
    {
        if (!GetData().emitter) return nullptr;
        auto* handler = QelNew<QelPluginBoundHandler<QelFunctionEventHandler<EventType>>>(function, userData);
        return handler ? AdoptHandler(handler, handler->mPluginLink) : nullptr;
    }
    // The bound handlers in binding order: walk from head.next until the head comes round again.
    const QelPluginHandlerLink& GetHandlers() const { return mHandlers; }

    bool IsInitialized() const { return mInitialized; }
    const QelPluginDefinition& GetDefinition() const { return mDefinition; }
    const QelPluginData& GetData() const { return mData; }
    void* GetModuleHandle() const { return mModule; }
    // The "PluginSettings" object while initialised with a manager; else null.
    QelObject* GetSettings() const { return mSettings; }

private:
    friend class QelPluginContainer;

    // Puts the new handler on the emitter and at the end of the handler list; destroys it and
    // returns null when the emitter cannot take it.
    QelEventHandler* AdoptHandler(QelEventHandler* handler, QelPluginHandlerLink& link);

    QelPluginHandlerLink mHandlers;
    QelPluginListNode mContainerNode;
    bool mInitialized = false;
    QelPluginData mData;
    QelPluginDefinition mDefinition;
    void* mModule;
    QelObject* mSettings = nullptr;
};
