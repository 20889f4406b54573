// Plug-ins: objects made by plug-in libraries that take part in native-format export and import.
// A library's exported "QELPluginRegistration" (container, library handle) creates its plug-ins and
// registers them with the container; "QELPluginUnregistration" takes them back and destroys them.
// A plug-in sits in at most one container list at a time; the container never owns it.
#pragma once

#include "sdk/core/QelString.h"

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
    // Leaves the container list it is in.
    virtual ~QelPlugin();

    // Already initialised: true, nothing done. Otherwise keeps the data and the result of
    // OnInitialize; a failed initialisation may be tried again.
    bool Initialize(const QelPluginData& data);
    // False without calling anything when not initialised; else OnTerminate's result.
    bool Terminate();

    bool IsInitialized() const { return mInitialized; }
    const QelPluginDefinition& GetDefinition() const { return mDefinition; }
    const QelPluginData& GetData() const { return mData; }
    void* GetModuleHandle() const { return mModule; }

private:
    friend class QelPluginContainer;

    QelPluginListNode mContainerNode;
    bool mInitialized = false;
    QelPluginData mData;
    QelPluginDefinition mDefinition;
    void* mModule;
};
