// Shading, media and deformer records of version-6 files: materials and file textures as in
// version 7, layered textures without alphas, videos whose media is embedded only in binary files,
// and skins, clusters and vertex-cache deformers with their lists as runs of single values.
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
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

void QelNativeWriter6::WriteRecordInts(const char* name, int count, const int* values)
{
    mFile->BeginWriteField(name);
    for (int i = 0; values && i < count; ++i) mFile->WriteInt(values[i]);
    mFile->EndWriteField();
}

void QelNativeWriter6::WriteRecordDoubles(const char* name, int count, const double* values)
{
    mFile->BeginWriteField(name);
    for (int i = 0; values && i < count; ++i) mFile->WriteDouble(values[i]);
    mFile->EndWriteField();
}

bool QelNativeWriter6::WriteMaterial(QelSurfaceMaterial* material) { return QelWriteNativeMaterialRecord(*this, material); }

bool QelNativeWriter6::WriteFileTexture(QelFileTexture* texture)
{
    return QelWriteNativeFileTextureRecord(*this, texture, true);
}

bool QelNativeWriter6::WriteLayeredTexture(QelLayeredTexture* texture)
{
    return QelWriteNativeLayeredTextureRecord(*this, texture, false);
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

bool QelNativeWriter6::WriteCluster(QelCluster* cluster) { return QelWriteNativeClusterRecord(*this, cluster); }
