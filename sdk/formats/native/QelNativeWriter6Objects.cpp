// The objects section of version-6 files: every object of the written document (nested
// documents were moved into it before), one record each, named by its prefixed name, grouped by
// class in a fixed order; types without a record writer of their own go through the generic loop.
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/formats/native/QelReferenceNameList.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/object/QelCollection.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <utility>

int QelNativeWriter6::GetReferenceDepth(const QelObject* object)
{
    // A reference chain cannot loop (an object inherits from an existing one); the bound only
    // guards against a damaged one.
    int depth = 0;
    for (const QelObject* s = object ? object->GetReferenceSource() : nullptr; s && depth < 1000000;
         s = s->GetReferenceSource())
        ++depth;
    return depth;
}

bool QelNativeWriter6::WriteObjectHeader(QelObject* object, const char* typeName)
{
    if (!object || !typeName) return false;
    mFile->BeginWriteField(typeName);
    mFile->WriteString(object->GetNameWithTypePrefix());
    mFile->WriteString(object->GetTypeName());
    if (const QelObject* source = object->GetReferenceSource()) {
        QelString name;
        if (!mReferences || !mReferences->Find(source, name)) return false;
        mFile->WriteString("ReferenceTo");
        mFile->WriteString(name);
    }
    return true;
}

bool QelNativeWriter6::WritePlainRecord(QelObject* object, const char* typeName, int version)
{
    WriteObjectHeader(object, typeName);
    mFile->BeginWriteBlock();
    if (version > 0) mFile->WriteIntField("Version", version);
    StepAndWriteObjectProperties(object);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteBindingTable(QelBindingTable* table)
{
    namespace O = QelNativeExportOptions;
    WriteObjectHeader(table, "BindingTable");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    QelProperty relative = table->FindProperty("DescRelativeURL");
    const QelProperty absolute = table->FindProperty("DescAbsoluteURL");
    // An absolute description without a relative one is written with its form relative to the
    // output file; the table keeps its own value.
    const QelString ownRelative = relative.IsValid() ? relative.GetString() : QelString();
    const QelString absoluteText = absolute.IsValid() ? absolute.GetString() : QelString();
    const bool fill = relative.IsValid() && absolute.IsValid() && ownRelative.IsEmpty() && !absoluteText.IsEmpty();
    if (fill) relative.Set(QelString(mFile->GetRelativePath(absoluteText)));
    StepAndWriteObjectProperties(table);
    if (fill) relative.Set(ownRelative);
    QelWriteNativeBindingEntries(*mFile, table);
    bool result = true;
    if (GetOption(O::kEmbedded, false) && mFile->IsBinary() && relative.IsValid() && absolute.IsValid()) {
        bool skipped = false;
        const QelProperty list = mIOSettings ? mIOSettings->GetProperty(O::kEmbeddedSkippedProperties) : QelProperty();
        for (QelProperty p = list.IsValid() ? list.GetFirstDescendant() : QelProperty(); p.IsValid() && !skipped;
             p = list.GetNextDescendant(p)) {
            const QelString name = p.GetString();
            skipped = name == relative.GetHierarchicalName() || name == absolute.GetHierarchicalName();
        }
        if (!skipped) {
            const QelProperty& chosen = QelXRefManager::GetUrlCount(absolute) > 0 ? absolute : relative;
            mFile->WriteIntField("Version", 100);
            for (int i = 0; i < QelXRefManager::GetUrlCount(chosen); ++i) {
                mFile->BeginWriteField("File");
                mFile->BeginWriteBlock();
                QelString path;
                if (mManager && mManager->GetXRefManager().GetResolvedUrl(chosen, i, path)) {
                    mFile->WriteStringField("Filename", path);
                    mFile->WriteStringField("RelativeFilename", mFile->GetRelativePath(path));
                    mFile->BeginWriteField("Content");
                    result = mFile->WriteEmbeddedFile(path, path) && result;
                    mFile->EndWriteField();
                }
                mFile->EndWriteBlock();
                mFile->EndWriteField();
            }
        }
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return result;
}

bool QelNativeWriter6::WriteModels(QelScene* scene, bool includeRoot)
{
    if (!scene) return true;
    const QelNode* root = scene->GetRootNode();
    for (int i = 0; i < scene->GetNodeCount(); ++i) {
        QelNode* node = scene->GetNode(i);
        if (!node || (node == root && !includeRoot)) continue;
        WriteObjectHeader(node, "Model");
        mFile->BeginWriteBlock();
        WriteModelContent(node);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

bool QelNativeWriter6::WriteDocumentModels(QelDocument* document)
{
    ForEachMember(document, QelNode::ClassId, [&](QelObject* object) {
        WriteObjectHeader(object, "Model");
        mFile->BeginWriteBlock();
        WriteModelContent(static_cast<QelNode*>(object));
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    });
    return true;
}

bool QelNativeWriter6::WriteNodeAttributeObjects(QelDocument* document)
{
    ForEachMember(document, QelNodeAttribute::ClassId, [&](QelObject* object) {
        auto* attribute = static_cast<QelNodeAttribute*>(object);
        const int type = int(attribute->GetAttributeType());
        QelNode* node = attribute->GetNode(0);
        const QelNodeAttribute* nodeDefault = node ? node->GetNodeAttribute() : nullptr;
        const bool subdivided = nodeDefault && nodeDefault->GetAttributeType() == QelAttributeType::SubDiv;
        const bool own =
            type != int(QelAttributeType::Shape) && (!node || IsSeparateGeometry(attribute) || subdivided);
        if (!own) return;
        const bool geometry = attribute->GetClassId().Is(QelGeometryBase::ClassId);
        if (!WriteObjectHeader(attribute, geometry ? "Geometry" : "NodeAttribute")) return;
        mFile->BeginWriteBlock();
        StepAndWriteObjectProperties(attribute);
        WriteNodeAttributeContent(attribute);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    });
    return true;
}

bool QelNativeWriter6::WriteGenericNodes(QelScene* scene)
{
    for (int i = 0; scene && i < scene->GetGenericNodeCount(); ++i)
        if (QelGenericNode* node = scene->GetGenericNode(i)) WritePlainRecord(node, "GenericNode", 100);
    return true;
}

bool QelNativeWriter6::WriteThumbnails(QelDocument* document)
{
    ForEachMemberByDepth(document, QelThumbnail::ClassId,
                         [&](QelObject* object) { WriteThumbnail(static_cast<QelThumbnail*>(object)); });
    return true;
}

void QelNativeWriter6::WriteGenericObjects(QelDocument* document, const QelObjectTypeTable& table)
{
    ForEachMember(document, QelObject::ClassId, [&](QelObject* object) {
        if (!object->GetObjectFlags(kQelObjectFlagSavable)) return;
        const QelObjectTypeEntry* type = table.Find(object->GetRuntimeClassId().GetFileTypeName(true));
        if (type && type->generic) WritePlainRecord(object, type->typeName);
    });
}

void QelNativeWriter6::WriteObjectsSection(QelDocument* document, const QelObjectTypeTable& table)
{
    if (!document) return;
    namespace O = QelNativeExportOptions;
    mProgressSuspended = false;
    WriteBanner(" Object properties");
    mFile->BeginWriteField("Objects");
    mFile->BeginWriteBlock();
    auto plain = [this](const char* type, int version) {
        return [this, type, version](QelObject* object) { WritePlainRecord(object, type, version); };
    };
    auto materials = [&] {
        ForEachMemberByDepth(document, QelSurfaceMaterial::ClassId, [&](QelObject* object) {
            WriteMaterial(static_cast<QelSurfaceMaterial*>(object));
        });
    };
    auto videos = [&] {
        ForEachMemberByDepth(document, QelVideo::ClassId, [&](QelObject* object) { WriteVideo(static_cast<QelVideo*>(object)); });
    };
    auto textures = [&] {
        ForEachMemberByDepth(document, QelTexture::ClassId, [&](QelObject* object) {
            if (auto* layered = QelCast<QelLayeredTexture>(object)) WriteLayeredTexture(layered);
            else if (auto* file = QelCast<QelFileTexture>(object)) WriteFileTexture(file);
        });
    };
    auto implementations = [&] { ForEachMemberByDepth(document, QelImplementation::ClassId, plain("Implementation", 100)); };
    auto bindings = [&] {
        ForEachMember(document, QelBindingTable::ClassId,
                      [&](QelObject* object) { WriteBindingTable(static_cast<QelBindingTable*>(object)); });
        ForEachMember(document, QelBindingOperator::ClassId, [&](QelObject* object) {
            WriteObjectHeader(object, "BindingOperator");
            mFile->BeginWriteBlock();
            mFile->WriteIntField("Version", 100);
            StepAndWriteObjectProperties(object);
            QelWriteNativeBindingEntries(*mFile, static_cast<QelBindingTableBase*>(object));
            mFile->EndWriteBlock();
            mFile->EndWriteField();
        });
    };
    // Documents nested in the written one keep a record of their own (their members are here now).
    ForEachMember(document, QelDocument::ClassId, plain("Document", 100));
    if (QelScene* scene = QelCast<QelScene>(document)) {
        WritePluginParameters(*mFile, false);
        if (scene->GetRootNode()) WriteModels(scene, false);
        if (GetOption(O::kModel, true)) {
            WriteNodeAttributeObjects(document);
            ForEachMember(document, QelGeometryWeightedMap::ClassId, [&](QelObject* object) {
                WriteObjectHeader(object, "GeometryWeightedMap");
                mFile->BeginWriteBlock();
                QelWriteNativeWeightedMapBody(*mFile, static_cast<QelGeometryWeightedMap*>(object));
                mFile->EndWriteBlock();
                mFile->EndWriteField();
            });
        }
        WriteGenericNodes(scene);
        // Template files go into binary files only.
        const bool embed = GetOption(O::kEmbedded, false) && mFile->IsBinary();
        ForEachMember(document, QelContainer::ClassId, [&](QelObject* object) {
            auto* container = static_cast<QelContainer*>(object);
            WriteObjectHeader(container, "Container");
            mFile->BeginWriteBlock();
            mFile->WriteIntField("Version", 100);
            StepAndWriteObjectProperties(container);
            auto content = [&](const char* path) {
                mFile->BeginWriteField("Content");
                mFile->WriteEmbeddedFile(path, path);
                mFile->EndWriteField();
            };
            if (embed) {
                content(container->TemplatePath.Get<QelString>());
                if (const QelContainerTemplate* templateObject = container->GetContainerTemplate())
                    for (int i = 0; i < templateObject->GetExtendTemplateCount(); ++i)
                        content(templateObject->GetExtendTemplatePath(i));
            }
            mFile->EndWriteBlock();
            mFile->EndWriteField();
        });
        WriteSceneInfo(document->GetDocumentInfo());
        WritePoses(scene);
        ForEachMember(document, QelSelectionNode::ClassId,
                      [&](QelObject* object) { WriteSelectionNode(static_cast<QelSelectionNode*>(object)); });
        ForEachMember(document, QelSelectionSet::ClassId,
                      [&](QelObject* object) { WriteSelectionSet(static_cast<QelSelectionSet*>(object)); });
        materials();
        WriteDeformers(document);
        videos();
        textures();
        const QelClassId cache = QelManager::FindClass("QelCache");
        ForEachMember(document, cache, [&](QelObject* object) {
            if (object->GetObjectFlags(kQelObjectFlagSavable)) WritePlainRecord(object, "Cache", 100);
        });
        implementations();
        bindings();
        if (GetOption(O::kCharacter, true)) {
            for (int i = 0; i < scene->GetCharacterPoseCount(); ++i) WriteCharacterPose(scene->GetCharacterPose(i));
            for (int i = 0; i < scene->GetControlSetPlugCount(); ++i) {
                QelControlSetPlug* plug = scene->GetControlSetPlug(i);
                if (!plug) continue;
                WriteObjectHeader(plug, "ControlSetPlug");
                mFile->BeginWriteBlock();
                mFile->WriteStringField("Type", plug->GetTypeName());
                mFile->WriteIntField("MultiLayer", 0);
                StepAndWriteObjectProperties(plug);
                mFile->EndWriteBlock();
                mFile->EndWriteField();
            }
        }
        if (GetOption(O::kConstraint, true) || GetOption(O::kCharacter, true)) WriteConstraints(scene);
        WriteGlobalSettings(scene->GetGlobalSettings());
    } else {
        WriteSceneInfo(document->GetDocumentInfo());
        materials();
        videos();
        textures();
        implementations();
        bindings();
        ForEachMember(document, QelLayeredTexture::ClassId,
                      [&](QelObject* object) { WriteLayeredTexture(static_cast<QelLayeredTexture*>(object)); });
        ForEachMember(document, QelCollection::ClassId, [&](QelObject* object) {
            if (object->GetRuntimeClassId() == QelCollection::ClassId) WritePlainRecord(object, "Collection", 100);
        });
        WriteThumbnails(document);
        WriteDocumentModels(document);
        WriteNodeAttributeObjects(document);
    }
    WriteGenericObjects(document, table);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    mProgressSuspended = true;
}
