// Shading, media and deformer records of version-6 files: materials and file textures as in
// version 7, layered textures without alphas, videos whose media is embedded only in binary files,
// and skins, clusters and vertex-cache deformers with their lists as runs of single values.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

namespace {

void WriteDoubleList(QelNativeFile& file, const char* name, int count, const double* values)
{
    file.BeginWriteField(name);
    for (int i = 0; values && i < count; ++i) file.WriteDouble(values[i]);
    file.EndWriteField();
}

} // namespace

bool QelNativeWriter6::WriteMaterial(QelSurfaceMaterial* material) { return QelWriteNativeMaterialRecord(*this, material); }

bool QelNativeWriter6::WriteFileTexture(QelFileTexture* texture)
{
    return QelWriteNativeFileTextureRecord(*this, texture, true);
}

bool QelNativeWriter6::WriteLayeredTexture(QelLayeredTexture* texture)
{
    WriteObjectHeader(texture, "LayeredTexture");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("LayeredTexture", 100);
    StepAndWriteObjectProperties(texture);
    mFile->BeginWriteField("BlendModes");
    for (int i = 0; i < texture->GetLayerCount(); ++i) {
        int mode = 0;
        texture->GetTextureBlendMode(i, mode);
        mFile->WriteInt(mode);
    }
    mFile->EndWriteField();
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter6::WriteVideo(QelVideo* video)
{
    // Media go into binary files only: an ASCII file never carries file contents.
    const bool embed = GetOption(QelNativeExportOptions::kEmbedded, false) && mFile->IsBinary();
    QelString fileName = video->GetFileName();
    if (fileName.IsEmpty()) fileName = mFile->GetFullPath(video->GetRelativeFileName());
    WriteObjectHeader(video, "Video");
    mFile->BeginWriteBlock();
    bool result = true;
    const bool own = video->GetReferenceSource() == nullptr;
    if (own) mFile->WriteStringField("Type", video->GetTypeName());
    // The name relative to the file being written goes into the record only: the clip keeps its own.
    const QelString relative = mFile->GetRelativePath(fileName);
    StepAndWriteObjectProperties(video);
    if (own) mFile->WriteIntField("UseMipMap", video->GetUseMipMap() ? 1 : 0);
    if (embed) {
        mFile->WriteIntField("Version", 101);
        mFile->WriteIntField("OriginalFormat", 1);
        mFile->WriteStringField("OriginalFilename", fileName);
    }
    if (own) {
        mFile->WriteStringField("Filename", fileName);
        mFile->WriteStringField("RelativeFilename", relative);
    }
    if (embed) {
        if (QelFileUtils::Exists(fileName) || QelFileUtils::Exists(relative)) {
            mFile->BeginWriteField("Content");
            result = mFile->WriteEmbeddedFile(fileName, relative);
            mFile->EndWriteField();
        } else {
            if (QelUserNotification* notification = mManager ? mManager->GetUserNotification() : nullptr)
                notification->AddDetail(kQelNotificationMediaNotEmbedded, fileName);
            result = false;
        }
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return result;
}

bool QelNativeWriter6::WriteDeformers(QelDocument* document)
{
    ForEachMember(document, QelSkin::ClassId, [&](QelObject* object) {
        auto* skin = static_cast<QelSkin*>(object);
        WriteObjectHeader(skin, "Deformer");
        mFile->BeginWriteBlock();
        mFile->WriteIntField("Version", 100);
        StepAndWriteObjectProperties(skin);
        mFile->WriteDoubleField("Link_DeformAcuracy", skin->GetDeformAccuracy());
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    });
    ForEachMember(document, QelCluster::ClassId, [&](QelObject* object) { WriteCluster(static_cast<QelCluster*>(object)); });
    ForEachMember(document, QelVertexCacheDeformer::ClassId,
                  [&](QelObject* object) { WritePlainRecord(object, "Deformer", 100); });
    return true;
}

bool QelNativeWriter6::WriteCluster(QelCluster* cluster)
{
    WriteObjectHeader(cluster, "Deformer");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    StepAndWriteObjectProperties(cluster);
    if (cluster->GetMode() == 1) mFile->WriteStringField("Mode", "Additive");
    else if (cluster->GetMode() == 2) mFile->WriteStringField("Mode", "Total1");
    mFile->BeginWriteField("UserData");
    mFile->WriteString(cluster->GetUserDataId());
    mFile->WriteString(cluster->GetUserData());
    mFile->EndWriteField();
    const int count = cluster->GetIndexCount();
    mFile->BeginWriteField("Indexes");
    const int* indexes = cluster->GetIndexes();
    for (int i = 0; indexes && i < count; ++i) mFile->WriteInt(indexes[i]);
    mFile->EndWriteField();
    WriteDoubleList(*mFile, "Weights", count, cluster->GetWeights());
    const QelAffineMatrix link = cluster->GetTransformLinkMatrix();
    const QelAffineMatrix toLink = link.Inverse();
    WriteDoubleList(*mFile, "Transform", 16, (toLink * cluster->GetTransformMatrix()).data);
    WriteDoubleList(*mFile, "TransformLink", 16, link.data);
    const QelProperty model = cluster->FindProperty("SrcModelReference");
    if (model.IsValid() && model.GetSourceObject(QelNode::ClassId, 0)) {
        mFile->BeginWriteField("AssociateModel");
        mFile->BeginWriteBlock();
        WriteDoubleList(*mFile, "Transform", 16, (toLink * cluster->GetTransformAssociateModelMatrix()).data);
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    if (cluster->IsTransformParentSet())
        WriteDoubleList(*mFile, "TransformParent", 16, cluster->GetTransformParentMatrix().data);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}
