// The connections section of version-6 files: one "Connect" record per connection, the ends named
// by their prefixed names (the scene's root node as "Model::Scene"); attributes written inside
// their node's record are named by the node; objects moved out of nested documents end the section
// with the "OD" records of their membership.
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/geometry/QelSubDiv.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <cstring>

namespace {

bool WrittenObject6(const QelObject* object) { return object && object->GetObjectFlags(kQelObjectFlagSavable); }
bool HiddenProperty6(const QelProperty& property) { return property.GetFlag(kQelPropertyFlagNotSavable); }

// A texture on a material channel: the older targets hold it in layer elements instead.
bool ChannelTexture6(QelObject* member, const QelProperty& property, QelObject* source)
{
    if (!QelCast<QelSurfaceMaterial>(member) || !QelCast<QelTexture>(source)) return false;
    for (const char* name : QelSurfaceMaterial::ChannelNames)
        if (property.GetName() == name) return true;
    return false;
}

// Gives the scene's root node the name the file uses for it and its own name back afterwards.
class RootNameGuard {
public:
    explicit RootNameGuard(QelScene* scene) : mRoot(scene ? scene->GetRootNode() : nullptr)
    {
        if (!mRoot) return;
        mName = mRoot->GetName();
        mRoot->SetName("Scene");
    }
    ~RootNameGuard() { Restore(); }
    void Restore()
    {
        if (mRoot) mRoot->SetName(mName);
        mRoot = nullptr;
    }
    RootNameGuard(const RootNameGuard&) = delete;
    RootNameGuard& operator=(const RootNameGuard&) = delete;

private:
    QelNode* mRoot;
    QelString mName;
};

} // namespace

bool QelNativeWriter6::WriteConnectionOO(QelObject* source, QelObject* destination)
{
    if (!source || !destination || source == destination) return false;
    auto* attribute = QelCast<QelNodeAttribute>(source);
    if (attribute && QelCast<QelNode>(destination)) {
        QelNode* holder = attribute->GetNode(0);
        // A node with a subdivision keeps all its attribute records.
        if (holder && !holder->GetSubdiv()) {
            if (!GetOption(QelNativeExportOptions::kModel, true) || !IsSeparateGeometry(attribute)) return true;
        }
    }
    if (auto* target = QelCast<QelNodeAttribute>(destination)) {
        QelNode* holder = target->GetNode(0);
        if (holder && !IsSeparateGeometry(target)) destination = holder;
    }
    mFile->BeginWriteField("Connect");
    mFile->WriteString("OO");
    mFile->WriteString(source->GetNameWithTypePrefix());
    mFile->WriteString(destination->GetNameWithTypePrefix());
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteConnectionOP(QelDocument* document, QelObject* source, const QelProperty& destination)
{
    QelObject* owner = destination.GetOwner();
    if (!source || !owner || !destination.IsValid()) return false;
    mFile->BeginWriteField("Connect");
    mFile->WriteString(source == document ? "EP" : "OP");
    mFile->WriteString(source->GetNameWithTypePrefix());
    mFile->WriteString(owner->GetNameWithTypePrefix());
    mFile->WriteString(destination.GetHierarchicalName());
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteConnectionPO(const QelProperty& source, QelObject* destination)
{
    QelObject* owner = source.GetOwner();
    if (!destination || !owner || !source.IsValid()) return false;
    if (auto* attribute = QelCast<QelNodeAttribute>(destination)) {
        // An attribute stands for its node; one that no node holds has nothing to stand in for it.
        QelNode* holder = attribute->GetNode(0);
        if (!holder) return true;
        destination = holder;
    }
    mFile->BeginWriteField("Connect");
    mFile->WriteString("PO");
    mFile->WriteString(owner->GetNameWithTypePrefix());
    mFile->WriteString(source.GetHierarchicalName());
    mFile->WriteString(destination->GetNameWithTypePrefix());
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteConnectionPP(const QelProperty& source, const QelProperty& destination)
{
    QelObject* from = source.GetOwner();
    QelObject* to = destination.GetOwner();
    if (!from || !to || !source.IsValid() || !destination.IsValid()) return false;
    mFile->BeginWriteField("Connect");
    mFile->WriteString("PP");
    mFile->WriteString(from->GetNameWithTypePrefix());
    mFile->WriteString(source.GetHierarchicalName());
    mFile->WriteString(to->GetNameWithTypePrefix());
    mFile->WriteString(destination.GetHierarchicalName());
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteConnectionOD(QelObject* object, QelDocument* document)
{
    if (!object || !document) return false;
    mFile->BeginWriteField("Connect");
    mFile->WriteString("OD");
    mFile->WriteString(object->GetNameWithTypePrefix());
    mFile->WriteString(document->GetNameWithTypePrefix());
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter6::WriteObjectConnections(QelDocument* document, QelObject* member)
{
    if (!WrittenObject6(member)) return;
    const QelProperty& root = member->GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* source = root.GetSourceObject(i);
        if (WrittenObject6(source) && source->GetDocument() == document) WriteConnectionOO(source, member);
    }
    const bool old = UsesOldVersionName();
    if (auto* node = QelCast<QelNode>(member); node && old) {
        const QelArray<QelObject*>& textures = ElementTexturesOf(node);
        for (int i = 0; i < textures.GetCount(); ++i)
            if (WrittenObject6(textures[i])) WriteConnectionOO(textures[i], node);
    }
    for (QelProperty q = member->GetFirstProperty(); q.IsValid(); q = member->GetNextProperty(q)) {
        if (HiddenProperty6(q)) continue;
        for (int i = 0; i < q.GetSourcePropertyCount(); ++i) {
            const QelProperty r = q.GetSourceProperty(i);
            if (!HiddenProperty6(r) && WrittenObject6(r.GetOwner())) WriteConnectionPP(r, q);
        }
        for (int i = 0; i < q.GetSourceObjectCount(); ++i) {
            QelObject* source = q.GetSourceObject(i);
            if (WrittenObject6(source) && !(old && ChannelTexture6(member, q, source))) WriteConnectionOP(document, source, q);
        }
    }
    const int properties = root.GetSourcePropertyCount();
    for (int i = 0; i < properties; ++i) {
        const QelProperty r = root.GetSourceProperty(i);
        if (r.IsValid() && !HiddenProperty6(r)) WriteConnectionPO(r, member);
    }
}

void QelNativeWriter6::WriteConnectionsSection(QelDocument* document)
{
    if (!document) return;
    namespace O = QelNativeExportOptions;
    WriteBanner(" Object connections");
    mFile->BeginWriteField("Connections");
    mFile->BeginWriteBlock();
    QelScene* scene = QelCast<QelScene>(document);
    RootNameGuard rootName(scene);
    const QelProperty& members = document->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
        QelObject* member = members.GetSourceObject(i);
        if (QelCast<QelControlSetPlug>(member) || QelCast<QelConstraint>(member)) continue;
        WriteObjectConnections(document, member);
    }
    const bool characters = GetOption(O::kCharacter, true);
    const bool constraints = GetOption(O::kConstraint, true);
    if (scene && characters)
        for (int i = 0; i < scene->GetControlSetPlugCount(); ++i) WriteObjectConnections(document, scene->GetControlSetPlug(i));
    if (scene && (characters || constraints)) {
        for (int i = 0; i < members.GetSourceObjectCount(QelConstraint::ClassId); ++i) {
            auto* constraint = static_cast<QelConstraint*>(members.GetSourceObject(QelConstraint::ClassId, i));
            if (!constraint) continue;
            const bool character = constraint->GetConstraintType() == kQelConstraintCharacter;
            if (character ? characters : constraints) WriteObjectConnections(document, constraint);
        }
    }
    rootName.Restore();
    for (int i = 0; mNested && i < mNested->GetCount(); ++i) {
        const QelNestedObjectList::Entry& entry = (*mNested)[i];
        if (entry.document != document) WriteConnectionOD(entry.object, entry.document);
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}
