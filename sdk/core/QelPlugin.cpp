#include "sdk/core/QelPlugin.h"

#include "sdk/object/QelEmitter.h"
#include "sdk/object/QelObject.h"

namespace {

constexpr const char* kSettingsName = "PluginSettings";

void DestroyHandler(QelEventHandler* handler)
{
    void* block = dynamic_cast<void*>(handler);
    handler->~QelEventHandler();
    QelFree(block);
}

} // namespace

void QelPluginHandlerLink::Unlink()
{
    if (!next) return;
    next->previous = previous;
    previous->next = next;
    next = previous = nullptr;
}

void QelPluginListNode::Unlink()
{
    if (!next) return;
    next->previous = previous;
    previous->next = next;
    next = previous = nullptr;
}

QelPlugin::QelPlugin(const QelPluginDefinition& definition, void* module)
    : mDefinition(definition)
    , mModule(module)
{
    mHandlers.next = mHandlers.previous = &mHandlers;
    mContainerNode.owner = this;
}

QelPlugin::~QelPlugin()
{
    mContainerNode.Unlink();
    // Each handler's destructor takes it out of this list and off its emitter.
    while (mHandlers.next != &mHandlers) DestroyHandler(mHandlers.next->owner);
}

QelEventHandler* QelPlugin::AdoptHandler(QelEventHandler* handler, QelPluginHandlerLink& link)
{
    mData.emitter->AddListener(*handler);
    if (!handler->IsListening()) {
        DestroyHandler(handler);
        return nullptr;
    }
    link.owner = handler;
    link.next = &mHandlers;
    link.previous = mHandlers.previous;
    mHandlers.previous->next = &link;
    mHandlers.previous = &link;
    return handler;
}

void QelPlugin::OnBeforeWrite(QelScene*) {}
void QelPlugin::OnWriteParameters(QelObject*) {}
void QelPlugin::OnAfterWrite(QelScene*) {}
void QelPlugin::OnBeforeRead(QelScene*) {}
void QelPlugin::OnReadParameters(QelObject*) {}
void QelPlugin::OnAfterRead(QelScene*) {}

bool QelPlugin::Initialize(const QelPluginData& data)
{
    if (mInitialized) return true;
    mData = data;
    mSettings = data.manager ? QelObject::Create(data.manager, kSettingsName) : nullptr;
    // Kept through QelManager::ClearObjects, which would otherwise leave Terminate a dead pointer.
    if (mSettings) mSettings->SetObjectFlags(kQelObjectFlagSystem, true);
    mInitialized = OnInitialize();
    if (!mInitialized) {
        // Only an initialised plug-in has settings; a retry makes new ones.
        if (mSettings) mSettings->Destroy();
        mSettings = nullptr;
    }
    return mInitialized;
}

bool QelPlugin::Terminate()
{
    if (!mInitialized) return false;
    const bool result = OnTerminate();
    if (mSettings) mSettings->Destroy();
    mSettings = nullptr;
    mInitialized = false;
    return result;
}
