#include "sdk/core/QelPlugin.h"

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
    mContainerNode.owner = this;
}

QelPlugin::~QelPlugin() { mContainerNode.Unlink(); }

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
    mInitialized = OnInitialize();
    return mInitialized;
}

bool QelPlugin::Terminate()
{
    if (!mInitialized) return false;
    const bool result = OnTerminate();
    mInitialized = false;
    return result;
}
