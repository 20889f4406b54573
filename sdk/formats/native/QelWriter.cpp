#include "sdk/formats/native/QelWriter.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelPlugin.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <cstring>
#include <vector>

QelWriter::QelWriter(QelManager* manager, int writerId, QelStatus* status)
    : mStatus(status), mManager(manager), mWriterId(writerId)
{
}

QelWriter::~QelWriter() = default;

bool QelWriter::CreateOutputStream(QelStream*, void*) { return false; }

void QelWriter::WriteObjectProperties(QelObject*) {}

QelNode* QelWriter::FindSingleRootChild(QelScene* scene)
{
    QelNode* root = scene ? scene->GetRootNode() : nullptr;
    if (!root || root->GetChildCount() != 1) return nullptr;
    for (QelNode* node = root->GetChild(0); node;) {
        if (node->GetObjectFlag8()) return node;
        if (node->GetChildCount() != 1) return nullptr;
        node = node->GetChild(0);
    }
    return nullptr;
}

QelNode* QelWriter::FindSkeletonRoot(QelScene* scene)
{
    if (QelNode* flagged = FindSingleRootChild(scene)) return flagged;
    std::vector<QelNode*> pending;
    if (scene && scene->GetRootNode()) pending.push_back(scene->GetRootNode());
    while (!pending.empty()) {
        QelNode* node = pending.back();
        pending.pop_back();
        if (node->GetSkeleton()) return node;
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (QelNode* child = node->GetChild(i)) pending.push_back(child);
    }
    return nullptr;
}

bool QelWriter::AppendNodeNameNote(QelNode* node, QelString& text)
{
    if (!node) return true;
    bool clean = true;
    const char* name = node->GetName();
    if (name && (std::strchr(name, ' ') || std::strchr(name, '\t') || std::strchr(name, '\n'))) {
        text += "\n    ";
        text += name;
        clean = false;
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (!AppendNodeNameNote(node->GetChild(i), text)) clean = false;
    return clean;
}

QelIOSettings* QelWriter::GetIOSettings() { return mIOSettings; }
void QelWriter::SetIOSettings(QelIOSettings* settings) { mIOSettings = settings; }
void QelWriter::SetProgress(QelProgress*) {}
bool QelWriter::SupportsStreams() { return false; }

bool QelWriter::SetFileName(const char* name)
{
    mFileName = name ? name : "";
    return true;
}

bool QelWriter::SetFileExportVersion(const QelString& version)
{
    mFileExportVersion = version;
    return true;
}

bool QelWriter::IsBuiltIn() const
{
    const QelIOPluginRegistry* registry = mManager ? mManager->GetIOPluginRegistry() : nullptr;
    return registry && registry->IsBuiltInWriter(mWriterId);
}

void QelWriter::NotifyPluginsBeforeWrite(QelScene* scene)
{
    if (!mManager) return;
    const QelArray<QelPlugin*> plugins = mManager->GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i) plugins[i]->OnBeforeWrite(scene);
}

void QelWriter::NotifyPluginsAfterWrite(QelScene* scene)
{
    if (!mManager) return;
    const QelArray<QelPlugin*> plugins = mManager->GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i) plugins[i]->OnAfterWrite(scene);
}

void QelWriter::WritePluginParameters(QelNativeFile& file, bool withIdentifier)
{
    if (!mManager) return;
    const QelArray<QelPlugin*> plugins = mManager->GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i) {
        QelPlugin* plugin = plugins[i];
        const QelPluginDefinition& definition = plugin->GetDefinition();
        QelObject* parameters = QelObject::Create(mManager, definition.name + " Parameters");
        if (!parameters) continue;
        plugin->OnWriteParameters(parameters);
        file.BeginWriteField("PluginParameters");
        if (withIdentifier) file.WriteLongLong(parameters->GetUniqueID());
        file.WriteString(definition.name);
        file.WriteString(definition.version);
        file.BeginWriteBlock();
        WriteObjectProperties(parameters);
        file.EndWriteBlock();
        file.EndWriteField();
        parameters->Destroy();
    }
}
