// Deformer, binding, cache, generic node, container and scene reference records of version-7
// files: skins (with skinning type and blend weights for newer targets), clusters with their
// matrices relative to the link, blend-shape channels with their full weights, binding entries, and
// containers with their template files embedded on request.
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/object/QelContainer.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/shading/QelBindingTable.h"

// The records whose content is their version and their property block.
bool QelNativeWriter7Impl::WriteVersionedRecord(QelObject* object, const char* field)
{
    WriteObjectHeader(object, field);
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    StepAndWriteObjectProperties(object);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteSkin(QelSkin* skin)
{
    WriteObjectHeader(skin, "Deformer");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 101);
    StepAndWriteObjectProperties(skin);
    mFile->WriteDoubleField("Link_DeformAcuracy", skin->GetDeformAccuracy());
    if (mWriter->GetTargetVersion() > 201100) {
        static constexpr const char* kTypes[] = {"Linear", "DualQuaternion", "Blend"};
        const int type = skin->GetSkinningType();
        if (type >= 1 && type <= 3) mFile->WriteStringField("SkinningType", kTypes[type - 1]);
        const int count = skin->GetControlPointIndicesCount();
        WriteIntValuesField("Indexes", count, skin->GetControlPointIndices());
        if (type == 3) WriteDoubleArrayField("BlendWeights", count, skin->GetControlPointBlendWeights());
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteCluster(QelCluster* cluster) { return QelWriteNativeClusterRecord(*this, cluster); }

bool QelNativeWriter7Impl::WriteBlendShape(QelBlendShape* blendShape) { return WriteVersionedRecord(blendShape, "Deformer"); }

bool QelNativeWriter7Impl::WriteBlendShapeChannel(QelBlendShapeChannel* channel)
{
    WriteObjectHeader(channel, "Deformer");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    StepAndWriteObjectProperties(channel);
    mFile->WriteDoubleField("DeformPercent", channel->DeformPercent.Get<double>());
    WriteDoubleArrayField("FullWeights", channel->GetTargetShapeCount(), channel->GetTargetShapeFullWeights());
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteVertexCacheDeformer(QelObject* deformer)
{
    return WriteVersionedRecord(deformer, "Deformer");
}

bool QelNativeWriter7Impl::WriteGenericNode(QelObject* node) { return WriteVersionedRecord(node, "GenericNode"); }

bool QelNativeWriter7Impl::WriteImplementation(QelObject* implementation)
{
    return WriteVersionedRecord(implementation, "Implementation");
}

bool QelNativeWriter7Impl::WriteCache(QelObject* cache) { return WriteVersionedRecord(cache, "Cache"); }

bool QelNativeWriter7Impl::WriteBindingTableBase(QelBindingTableBase* table, const char* field)
{
    WriteObjectHeader(table, field);
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    StepAndWriteObjectProperties(table);
    QelWriteNativeBindingEntries(*mFile, table);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteBindingTable(QelObject* table)
{
    return WriteBindingTableBase(static_cast<QelBindingTableBase*>(table), "BindingTable");
}

bool QelNativeWriter7Impl::WriteBindingOperator(QelObject* op)
{
    return WriteBindingTableBase(static_cast<QelBindingTableBase*>(op), "BindingOperator");
}

bool QelNativeWriter7Impl::WriteContainer(QelContainer* container)
{
    // A header refused for a missing reference name still gets its record closed: leaving the field
    // open would stop the whole file.
    const bool header = WriteObjectHeader(container, "Container");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    StepAndWriteObjectProperties(container);
    if (GetOption(QelNativeExportOptions::kEmbedded, false)) {
        auto embed = [&](const char* path) {
            mFile->BeginWriteField("Content");
            mFile->WriteEmbeddedFile(path, path);
            mFile->EndWriteField();
        };
        embed(container->TemplatePath.Get<QelString>());
        if (const QelContainerTemplate* templateObject = container->GetContainerTemplate())
            for (int i = 0; i < templateObject->GetExtendTemplateCount(); ++i)
                embed(templateObject->GetExtendTemplatePath(i));
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return header;
}

bool QelNativeWriter7Impl::WriteSceneReference(QelObject* reference)
{
    WriteVersionedRecord(reference, "SceneReference");
    return true;
}
