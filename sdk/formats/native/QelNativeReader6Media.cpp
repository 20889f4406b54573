// QelNativeReader6: videos and thumbnails, and the relocation of media names to file names once
// every object is read. Embedded video content goes to the media folder only through the file
// layer, which keeps names inside it; a file found by name beside the scene is only read.
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/object/QelContainer.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A custom-size thumbnail larger than this must bring the bytes it claims.
constexpr int64_t kMaxUnbackedThumbnailPixels = 128 * 128 * 4;

} // namespace

bool QelNativeReader6::ReadVideo(QelVideo* video, bool referenced)
{
    QelNativeReader6Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    // A video made from another one keeps that one's content.
    if (referenced) return ReadObjectProperties(video);
    ReadObjectProperties(video);
    video->SetUseMipMap(file.ReadIntField("UseMipMap", 0) != 0);
    if (file.ReadIntField("Version", 0) > 100) {
        video->SetOriginalFormat(file.ReadIntField("OriginalFormat", 0) != 0);
        video->SetOriginalFilename(file.ReadStringField("OriginalFilename", ""));
    }
    QelString fileName = video->GetFileName();
    QelString relative = file.ReadStringField("RelativeFilename", "");
    const bool extract = s.GetBoolOption(QelNativeReader6Options::kExtractEmbedded, true);
    if (extract && file.BeginReadField("Content")) {
        const QelString folder = s.GetStringOption(QelNativeReader6Options::kExtractFolder);
        const QelString media = file.GetMediaFolderPath(true, folder.IsEmpty() ? nullptr : folder.Buffer());
        if (!media.IsEmpty()) file.ExtractEmbeddedFile(fileName, relative, media, nullptr);
        file.EndReadField();
    }
    video->SetFileName(fileName);
    video->SetRelativeFileName(relative);
    if (extract && !QelFileUtils::Exists(video->GetFileName()) && !relative.IsEmpty()) {
        const QelString beside = QelPathUtils::Normalize(file.GetFullPath(relative));
        if (QelNativeReader6Impl::IsRegularFile(beside)) video->SetFileName(beside);
    }
    return !QelString(video->GetFileName()).IsEmpty();
}

bool QelNativeReader5::ReadVideo5(QelVideo* video)
{
    QelNativeFile& file = *GetFile();
    // The legacy layout keeps its clips in the media section.
    if (file.IsNestedSceneMode()) return true;
    ReadProperties5(video);
    video->SetUseMipMap(file.ReadIntField("UseMipMap", 0) != 0);
    if (file.ReadIntField("Version", 0) > 100) {
        video->SetOriginalFormat(file.ReadIntField("OriginalFormat", 0) != 0);
        video->SetOriginalFilename(file.ReadStringField("OriginalFilename", ""));
    }
    QelString fileName = video->GetFileName();
    QelString relative = file.ReadStringField("RelativeFilename", "");
    if (GetImpl()->GetBoolOption(QelNativeReader6Options::kExtractEmbedded, true) && file.BeginReadField("Content")) {
        // The default media folder; the file layer keeps the names inside it.
        const QelString media = file.GetMediaFolderPath(true, nullptr);
        if (!media.IsEmpty()) file.ExtractEmbeddedFile(fileName, relative, media, nullptr);
        file.EndReadField();
    }
    video->SetFileName(fileName);
    video->SetRelativeFileName(relative);
    return !fileName.IsEmpty();
}

bool QelNativeReader6::ReadThumbnailRecord(QelThumbnail* thumbnail)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    if (file.BeginReadField("Format")) {
        thumbnail->SetDataFormat(uint32_t(file.ReadInt()));
        file.EndReadField();
    }
    int size = 0;
    if (file.BeginReadField("Size")) {
        size = file.ReadInt();
        file.EndReadField();
    }
    file.ReadIntField("ImageEncoding", 0);
    const bool hasData = size != 0 && file.BeginReadField("ImageData");
    const int available = hasData ? file.GetValueCount() : 0;
    // A custom size comes from properties; one its data does not back would only allocate.
    if (size == -1) {
        const int64_t width = thumbnail->FindProperty("CustomWidth").Get<int>();
        const int64_t height = thumbnail->FindProperty("CustomHeight").Get<int>();
        const int64_t bytes = width * height * (thumbnail->GetDataFormat() == 0 ? 3 : 4);
        if (bytes > available && bytes > kMaxUnbackedThumbnailPixels) {
            if (mStatus)
                mStatus->SetCode(kQelStatusFailure, "Thumbnail %s: custom size without the data for it",
                                 thumbnail->GetName());
            size = 0;
        }
    }
    if (size != 0) thumbnail->SetSize(size);
    if (hasData) {
        // One int per image byte, its low 8 bits kept; missing bytes stay zero.
        const int bytes = thumbnail->GetSizeInBytes();
        uint8_t* pixels = thumbnail->GetThumbnailImage();
        if (thumbnail->GetSize() != 0 && pixels && bytes > 0) {
            std::memset(pixels, 0, size_t(bytes));
            const int taken = available < bytes ? available : bytes;
            for (int i = 0; i < taken; ++i) pixels[i] = uint8_t(file.ReadInt() & 0xFF);
        }
        file.EndReadField();
    }
    const bool properties = ReadObjectProperties(thumbnail);
    return size != 0 && properties;
}

bool QelNativeReader6::ReadContainer(QelContainer* container)
{
    QelNativeReader6Impl& s = *mImpl;
    ReadVersionAndProperties(container, 100);
    if (!s.GetBoolOption(QelNativeReader6Options::kExtractEmbedded, true)) return true;
    return QelExtractNativeContainerTemplates(*GetFile(), container,
                                              s.GetStringOption(QelNativeReader6Options::kExtractFolder), mStatus);
}

bool QelNativeReader6::RelocateMedia(QelDocument* document)
{
    std::vector<QelString> fileNames;
    std::vector<QelString> mediaNames;
    const int textures = document->GetRootProperty().GetSourceObjectCount(QelFileTexture::ClassId);
    for (int i = 0; i < textures; ++i) {
        auto* texture =
            static_cast<QelFileTexture*>(document->GetRootProperty().GetSourceObject(QelFileTexture::ClassId, i));
        if (!texture) continue;
        const QelString normalized = QelPathUtils::Normalize(texture->GetFileName());
        texture->SetFileName(normalized);
        if (QelString(texture->GetRelativeFileName()).IsEmpty())
            texture->SetRelativeFileName(GetFile()->GetRelativeFilePath(normalized));
        fileNames.push_back(normalized);
        mediaNames.push_back(texture->GetMediaName());
    }
    QelScene* scene = QelCast<QelScene>(document);
    if (!scene) return true;
    auto find = [&](const QelString& media) -> const QelString* {
        if (media.IsEmpty()) return nullptr;
        for (size_t i = 0; i < mediaNames.size(); ++i)
            if (mediaNames[i] == media) return &fileNames[i];
        return nullptr;
    };
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(QelCamera::ClassId); ++i) {
        auto* camera = static_cast<QelCamera*>(members.GetSourceObject(QelCamera::ClassId, i));
        if (!camera) continue;
        const char* background = camera->GetBackgroundMediaName();
        if (const QelString* name = find(QelString(background ? background : ""))) camera->SetBackgroundFileName(*name);
        const char* foreground = camera->GetForegroundMediaName();
        if (const QelString* name = find(QelString(foreground ? foreground : ""))) camera->SetForegroundFileName(*name);
    }
    for (int i = 0; i < members.GetSourceObjectCount(QelLight::ClassId); ++i) {
        auto* light = static_cast<QelLight*>(members.GetSourceObject(QelLight::ClassId, i));
        if (!light) continue;
        if (const QelString* name = find(light->FileName.GetString())) light->FileName.Set(*name);
    }
    return true;
}
