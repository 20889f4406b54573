// QelNativeReader6: videos and thumbnails, and the relocation of media names to file names once
// every object is read; the version-5 media section of clips and its relocation. Embedded video content goes to the media folder only through the file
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
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
    if (QelScene* scene = QelCast<QelScene>(document)) RelocateSceneMedia(scene, mediaNames, fileNames, true);
    return true;
}

void QelNativeReader6::RelocateSceneMedia(QelScene* scene, const std::vector<QelString>& mediaNames,
                                          const std::vector<QelString>& fileNames, bool foregrounds)
{
    // The first file of each media name; a file may list many, so nothing is searched by walking.
    std::unordered_map<std::string, size_t> firsts;
    for (size_t i = 0; i < mediaNames.size() && i < fileNames.size(); ++i)
        firsts.emplace(std::string(mediaNames[i].Buffer()), i);
    // Without a file to point at nothing moves: most files have no textures, and walking every
    // attribute and scene member for none was a twentieth of a version-6 import.
    if (firsts.empty()) return;
    auto find = [&](const QelString& media) -> const QelString* {
        if (media.IsEmpty()) return nullptr;
        const auto found = firsts.find(std::string(media.Buffer()));
        return found != firsts.end() ? &fileNames[found->second] : nullptr;
    };
    // Attributes of the models read, and the scene's own members (legacy attributes are not).
    std::vector<QelObject*> candidates;
    for (int i = 0; i < mImpl->models.GetCount(); ++i) {
        QelNode* node = mImpl->models[i];
        for (int a = 0; node && a < node->GetNodeAttributeCount(); ++a) candidates.push_back(node->GetNodeAttributeByIndex(a));
    }
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(); ++i) candidates.push_back(members.GetSourceObject(i));
    std::unordered_set<QelObject*> done;
    for (QelObject* object : candidates) {
        if (!object || !done.insert(object).second) continue;
        if (auto* camera = QelCast<QelCamera>(object)) {
            const char* background = camera->GetBackgroundMediaName();
            if (const QelString* name = find(QelString(background ? background : "")))
                camera->SetBackgroundFileName(*name);
            if (!foregrounds) continue;
            const char* foreground = camera->GetForegroundMediaName();
            if (const QelString* name = find(QelString(foreground ? foreground : "")))
                camera->SetForegroundFileName(*name);
        } else if (auto* light = QelCast<QelLight>(object)) {
            if (const QelString* name = find(light->FileName.GetString())) light->FileName.Set(*name);
        }
    }
}

// ---- The version-5 media section --------------------------------------------------------------

QelString QelNativeReader5::ResolveMediaFile(const char* fileName, const char* relativeName)
{
    QelNativeFile& file = *GetFile();
    const bool hasFile = fileName && *fileName;
    const bool hasRelative = relativeName && *relativeName;
    // Names from the file are only looked at here: nothing is written where they point.
    const QelString absolute = hasFile ? QelString(file.GetFullPath(fileName)) : QelString();
    const QelString relative = hasRelative ? QelString(file.GetFullPath(relativeName)) : QelString();
    if (hasFile && QelNativeReader6Impl::IsRegularFile(absolute)) return absolute;
    if (hasRelative && QelNativeReader6Impl::IsRegularFile(relative)) return relative;
    return hasFile ? absolute : relative;
}

QelString QelNativeReader5::ReadClip(const char* folder)
{
    QelNativeFile& file = *GetFile();
    if (file.ReadIntField("Version", 100) > 100) {
        file.ReadIntField("OriginalFormat", 0);
        file.ReadStringField("OriginalFilename", "");
    }
    QelString fileName = file.ReadStringField("Filename", "");
    QelString relative = file.ReadStringField("RelativeFilename", "");
    const bool extract = GetImpl()->GetBoolOption(QelNativeReader6Options::kExtractEmbedded, true);
    if (file.BeginReadField("Content")) {
        bool extracted = !extract;
        if (extract) {
            // The media folder (the file layer's own without a folder name), which the file layer
            // keeps the names inside.
            const QelString media = file.GetMediaFolderPath(true, folder && *folder ? folder : nullptr);
            extracted = !media.IsEmpty() && file.ExtractEmbeddedFile(fileName, relative, media, nullptr);
        }
        file.EndReadField();
        if (extracted) return fileName;
    }
    return extract ? ResolveMediaFile(fileName, relative) : fileName;
}

bool QelNativeReader5::ReadMediaSection(QelScene* scene, const char* folder)
{
    QelNativeFile& file = *GetFile();
    std::vector<QelString> mediaNames;
    std::vector<QelString> fileNames;
    std::unordered_map<std::string, size_t> collected; // media name to its entry
    if (file.IsNestedSceneMode() && file.BeginReadField("Media")) {
        if (file.BeginReadBlock()) {
            if (file.BeginReadField("Video")) {
                if (file.BeginReadBlock()) {
                    while (file.BeginReadField("Video")) {
                        const QelString name = QelObject::StripPrefix(file.ReadString());
                        const bool known = collected.count(std::string(name.Buffer())) > 0;
                        if (!name.IsEmpty() && !known && file.BeginReadBlock()) {
                            if (QelString(file.ReadStringField("Type", "")) == "Clip") {
                                const QelString clip = ReadClip(folder);
                                if (!clip.IsEmpty()) {
                                    collected.emplace(std::string(name.Buffer()), mediaNames.size());
                                    mediaNames.push_back(name);
                                    fileNames.push_back(clip);
                                }
                            }
                            file.EndReadBlock();
                        }
                        file.EndReadField();
                    }
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    if (mediaNames.empty()) return true;
    for (QelString& name : fileNames) name = QelPathUtils::Normalize(name);
    const bool extract = GetImpl()->GetBoolOption(QelNativeReader6Options::kExtractEmbedded, true);
    const QelProperty& members = scene->GetRootProperty();
    for (int t = 0; t < members.GetSourceObjectCount(QelFileTexture::ClassId); ++t) {
        auto* texture = static_cast<QelFileTexture*>(members.GetSourceObject(QelFileTexture::ClassId, t));
        if (!texture) continue;
        const auto found = collected.find(std::string(texture->GetMediaName().Buffer()));
        if (found == collected.end()) continue;
        const QelString& clip = fileNames[found->second];
        texture->SetFileName(clip);
        if (QelString(texture->GetRelativeFileName()).IsEmpty())
            texture->SetRelativeFileName(file.GetRelativeFilePath(clip));
        const QelString relative = texture->GetRelativeFileName();
        if (extract && !QelFileUtils::Exists(texture->GetFileName()) && !relative.IsEmpty()) {
            const QelString beside = QelPathUtils::Normalize(file.GetFullPath(relative));
            if (QelNativeReader6Impl::IsRegularFile(beside)) texture->SetFileName(beside);
        }
    }
    RelocateSceneMedia(scene, mediaNames, fileNames, false);
    return true;
}
