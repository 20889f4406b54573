// Shading records of version-7 files: materials (with the colour values of older material records
// given for the time of the property block only), file, layered and procedural textures,
// thumbnails and video clips with their media embedded on request. Records of objects made as
// references of others carry only what differs from their source.
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelProceduralTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cstring>

namespace {

// The reference source of the object when it is of the class, else null.
template <typename T> T* SourceOf(const QelObject* object) { return QelCast<T>(object->GetReferenceSource()); }

} // namespace

bool QelNativeWriter7Impl::WriteMaterial(QelSurfaceMaterial* material) { return QelWriteNativeMaterialRecord(*this, material); }

bool QelNativeWriter7Impl::WriteFileTexture(QelFileTexture* texture)
{
    return QelWriteNativeFileTextureRecord(*this, texture);
}

bool QelNativeWriter7Impl::WriteLayeredTexture(QelLayeredTexture* texture)
{
    return QelWriteNativeLayeredTextureRecord(*this, texture, mWriter->GetTargetVersion() > 201100);
}

bool QelNativeWriter7Impl::WriteProceduralTexture(QelProceduralTexture* texture)
{
    WriteObjectHeader(texture, "ProceduralTexture");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("ProceduralTexture", 100);
    StepAndWriteObjectProperties(texture);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteThumbnail(QelThumbnail* thumbnail)
{
    if (thumbnail->GetSize() == 0) return false;
    const QelThumbnail* source = SourceOf<QelThumbnail>(thumbnail);
    const int bytes = thumbnail->GetSizeInBytes();
    const uint8_t* image = thumbnail->GetThumbnailImage();
    bool differs = !source || source->GetDataFormat() != thumbnail->GetDataFormat() ||
                   source->GetSize() != thumbnail->GetSize() || source->GetSizeInBytes() != bytes;
    if (!differs) {
        const uint8_t* other = source->GetThumbnailImage();
        differs = (image == nullptr) != (other == nullptr) || (image && bytes > 0 && std::memcmp(image, other, size_t(bytes)) != 0);
    }
    WriteObjectHeader(thumbnail, "Thumbnail");
    mFile->BeginWriteBlock();
    mFile->WriteIntField("Version", 100);
    if (differs) {
        mFile->WriteIntField("Format", int(thumbnail->GetDataFormat()));
        mFile->WriteIntField("Size", thumbnail->GetSize());
        mFile->WriteIntField("ImageEncoding", 0);
        if (bytes > 0 && image) {
            mFile->BeginWriteField("ImageData");
            mFile->WriteArrayUChar(bytes, image);
            mFile->EndWriteField();
        }
    }
    StepAndWriteObjectProperties(thumbnail);
    mFile->EndWriteBlock();
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteVideos(QelDocument* document)
{
    QelObjectDepthArray videos;
    CollectObjectsOfClass(document, QelVideo::ClassId, videos);
    if (videos.GetCount() == 0) return true;
    const bool embed = GetOption(QelNativeExportOptions::kEmbedded, false);
    for (int i = 0; i < videos.GetCount() && !mAborted; ++i) {
        auto* video = QelCast<QelVideo>(videos[i].object);
        if (!video) continue;
        WriteObjectHeader(video, "Video");
        mFile->BeginWriteBlock();
        // An image sequence is never embedded.
        WriteVideo(video, video->GetFileName(), embed && !video->GetImageSequence());
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

bool QelNativeWriter7Impl::WriteVideo(QelVideo* video, const QelString& fileName, bool embed)
{
    if (video->GetReferenceSource()) return StepAndWriteObjectProperties(video);
    const QelString type = video->GetTypeName();
    mFile->WriteStringField("Type", type);
    // The name relative to the file being written goes into the record only: the clip keeps its own
    // (its property block carries the absolute name, which is the one given).
    const QelString relative = mFile->GetRelativePath(fileName);
    StepAndWriteObjectProperties(video);
    mFile->WriteIntField("UseMipMap", video->GetUseMipMap() ? 1 : 0);
    mFile->WriteStringField("Filename", fileName);
    mFile->WriteStringField("RelativeFilename", relative);
    if (!embed) return true;
    if (QelFileUtils::Exists(fileName) || QelFileUtils::Exists(relative)) {
        mFile->BeginWriteField("Content");
        const bool written = mFile->WriteEmbeddedFile(fileName, relative);
        mFile->EndWriteField();
        return written;
    }
    if (QelUserNotification* notification = mManager ? mManager->GetUserNotification() : nullptr)
        notification->AddDetail(kQelNotificationMediaNotEmbedded, fileName);
    return false;
}
