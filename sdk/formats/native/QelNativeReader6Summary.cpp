// QelNativeReader6: what the importer may ask before the read: the summary section (counts, template
// and password flags, scene information, take list), the same read from the main section of files
// without one, the object-type statistics at open, and the scene information and thumbnail records.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/object/QelThumbnail.h"

#include <cstdint>

namespace {

struct Count6Option {
    const char* field;
    const char* option;
    const char* alias; // a statistics item that stands for the same kind
};

constexpr Count6Option kCount6Options[] = {
    {"Model", QelNativeReader6Options::kModelCount, nullptr},
    {"Device", QelNativeReader6Options::kDeviceCount, nullptr},
    {"Character", QelNativeReader6Options::kCharacterCount, nullptr},
    {"Actor", QelNativeReader6Options::kActorCount, nullptr},
    {"Constraint", QelNativeReader6Options::kConstraintCount, nullptr},
    {"Media", QelNativeReader6Options::kMediaCount, "Video"},
};

bool HasCounted6Item(const QelStatistics& statistics, const char* name)
{
    for (int i = 0; name && i < statistics.GetItemCount(); ++i) {
        QelString itemName;
        int count = 0;
        if (statistics.GetItemPair(i, itemName, count) && itemName == name && count > 0) return true;
    }
    return false;
}

} // namespace

// ---- Read options -----------------------------------------------------------------------------

bool QelNativeReader6::GetReadOptions(QelNativeFile* given, bool parse)
{
    if (!mImpl) return false;
    QelNativeReader6Impl& s = *mImpl;
    QelNativeFile* own = s.file;
    if (!given && !own) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        return false;
    }
    if (given) s.file = given;
    QelNativeFile& file = *s.file;
    bool result = false;
    if (file.GetCurrentSection() >= 0) {
        if (parse) {
            ReadOptionsFromMainSection();
            result = true;
        }
    } else if (ReadSummary()) {
        result = true;
    } else if (parse && file.OpenSection(0)) {
        ReadOptionsFromMainSection();
        file.CloseSection();
        WriteSummary();
        result = true;
    }
    s.file = own;
    return result;
}

bool QelNativeReader6::ReadSummary()
{
    QelNativeReader6Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    // The last section that holds a summary is the one written last.
    int section = -1;
    for (int i = file.GetExtraSectionCount(); i >= 1 && section < 0; --i) {
        if (!file.OpenSection(i)) continue;
        if (file.BeginReadField("Summary")) {
            section = i;
            break;
        }
        file.CloseSection();
    }
    if (section < 0) return false;
    if (file.BeginReadBlock()) {
        const int version = file.ReadIntField("Version", 100);
        s.SetBoolOption(QelNativeReader6Options::kTemplate, file.ReadBoolField("Template", false));
        s.SetBoolOption(QelNativeReader6Options::kPasswordEnable, file.ReadBoolField("PasswordProtection", false));
        if (file.BeginReadField("ContentCount")) {
            if (file.BeginReadBlock()) {
                for (const Count6Option& count : kCount6Options)
                    s.SetIntOption(count.option, file.ReadIntField(count.field, 0));
                file.EndReadBlock();
            }
            file.EndReadField();
        }
        if (version > 100) {
            if (s.sceneInfo) s.sceneInfo->Destroy();
            s.sceneInfo = ReadSceneInfoField();
        }
        ReadTakeList();
        file.EndReadBlock();
    }
    file.EndReadField();
    file.CloseSection();
    return true;
}

void QelNativeReader6::ReadOptionsFromMainSection()
{
    QelNativeReader6Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    file.RewindBlock();
    s.SetBoolOption(QelNativeReader6Options::kPasswordEnable, file.IsPasswordProtected());
    const int models = file.GetFieldInstanceCount("Model");
    s.SetIntOption(QelNativeReader6Options::kModelCount, models);
    for (int i = 0; i < models; ++i) {
        if (!file.BeginReadFieldInstance("Model", i)) break;
        const bool isTemplate = QelObject::StripToLastColon(file.ReadString()) == "~qelexport~";
        file.EndReadField();
        if (isTemplate) {
            s.SetBoolOption(QelNativeReader6Options::kTemplate, true);
            break;
        }
    }
    s.SetIntOption(QelNativeReader6Options::kDeviceCount, file.GetFieldInstanceCount("Device"));
    file.RewindBlock();
    ReadTakeList();
    file.RewindBlock();
}

void QelNativeReader6::ReadTakeDescription(QelNativeFile& file, QelTakeInfo& take)
{
    file.ReadStringField("Comments", take.mDescription, "");
    take.mLocalTimeSpan = file.ReadTimeSpanField("LocalTime");
    take.mReferenceTimeSpan = file.ReadTimeSpanField("ReferenceTime");
}

void QelNativeReader6::ReadTakeList()
{
    QelNativeReader6Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    s.ClearTakeInfos();
    s.SetStringOption(QelNativeReader6Options::kCurrentTake, "");
    QelString current;
    bool found = false;
    if (file.BeginReadField("Takes")) {
        if (file.BeginReadBlock()) {
            file.ReadStringField("Current", current, "");
            s.SetStringOption(QelNativeReader6Options::kCurrentTake, current);
            while (file.BeginReadField("Take")) {
                QelTakeInfo* take = QelNew<QelTakeInfo>();
                if (take) {
                    take->mName = file.ReadString();
                    if (file.BeginReadBlock()) {
                        if (file.BeginReadField("FileName")) {
                            const QelString name = file.ReadString();
                            file.EndReadField();
                            const QelString path = file.GetFullPath(name);
                            // The take file's failures are its own: they do not make this read fail.
                            QelStatus takeStatus;
                            QelNativeFile takeFile(&takeStatus);
                            // A path named in the file is read only when it is a regular file.
                            const bool regular = QelNativeReader6Impl::IsRegularFile(path);
                            if (regular && takeFile.ProjectOpenDirect(path, this, false, true, nullptr)) {
                                ReadTakeDescription(takeFile, *take);
                                takeFile.CloseProject();
                            } else if (file.IsVersion2000OrLater()) {
                                ReadTakeDescription(file, *take);
                            }
                        } else {
                            ReadTakeDescription(file, *take);
                        }
                        file.EndReadBlock();
                    }
                    take->mImportName = take->mName;
                    if (s.takeInfos.Add(take) < 0) QelDelete(take);
                    else if (take->mName == current) found = true;
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    if (!found)
        s.SetStringOption(QelNativeReader6Options::kCurrentTake,
                          s.takeInfos.GetCount() > 0 ? s.takeInfos[0]->mName.Buffer() : "");
}

void QelNativeReader6::WriteSummary()
{
    // Files are opened for reading only, where no section can be appended: the summary stays
    // unwritten and the refusal is no failure of the query.
    QelNativeFile& file = *GetFile();
    if (!file.IsWriting() && mStatus) mStatus->Clear();
}

// ---- Statistics at open -----------------------------------------------------------------------

void QelNativeReader6::ReadStatisticsAtOpen()
{
    QelNativeReader6Impl& s = *mImpl;
    QelNativeFile* file = s.file;
    if (!s.statistics) s.statistics = QelNew<QelFileStatistics>();
    if (!s.statistics || !file || !file->OpenSection(0)) return;
    s.statistics->Reset();
    QelCountNativeObjectTypes(*file, *s.statistics, false);
    file->RewindBlock();
    file->CloseSection();
    if (!ReadSummary()) return;
    for (const Count6Option& row : kCount6Options) {
        const int count = s.GetIntOption(row.option, 0);
        if (count <= 0 || HasCounted6Item(*s.statistics, row.field) || HasCounted6Item(*s.statistics, row.alias))
            continue;
        s.statistics->AddItem(row.field, count);
    }
}

// ---- Scene information and thumbnails ---------------------------------------------------------

QelDocumentInfo* QelNativeReader6::ReadSceneInfoField()
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("SceneInfo")) return nullptr;
    QelDocumentInfo* info = nullptr;
    if (file.BeginReadBlock()) {
        const QelString type = file.ReadStringField("Type", "");
        info = ReadSceneInfo(type);
        file.EndReadBlock();
    }
    file.EndReadField();
    return info;
}

QelDocumentInfo* QelNativeReader6::ReadSceneInfo(const char* type)
{
    QelNativeFile& file = *GetFile();
    if (!type || QelStringCompareNoCase(type, "UserData") != 0) return nullptr;
    QelDocumentInfo* info = mImpl->CreateDocumentInfo();
    if (!info) return nullptr;
    file.ReadIntField("Version", 0);
    info->SetSceneThumbnail(ReadThumbnail());
    QelReadNativeDocumentMetaData(file, *info);
    ReadRecordProperties(info, true);
    return info;
}

QelThumbnail* QelNativeReader6::ReadThumbnail()
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!manager || !file.BeginReadField("Thumbnail")) return nullptr;
    QelThumbnail* thumbnail = QelThumbnail::Create(manager, "");
    bool read = false;
    if (thumbnail && file.BeginReadBlock()) {
        file.ReadIntField("Version", 100);
        thumbnail->SetDataFormat(uint32_t(file.ReadIntField("Format", 0)));
        int size = file.ReadIntField("Size", 0);
        const int encoding = file.ReadIntField("ImageEncoding", 0);
        if (encoding == 0 && size != 0) {
            const bool hasData = file.BeginReadField("ImageData");
            const int available = hasData ? file.GetValueCount() : 0;
            if (size == QelThumbnail::kSizeCustom) {
                // A custom size comes from properties; the thumbnail takes only what its data holds.
                const int64_t width = thumbnail->CustomWidth.Get<int>();
                const int64_t height = thumbnail->CustomHeight.Get<int>();
                const int64_t bytes = width * height * (thumbnail->GetDataFormat() == 0 ? 3 : 4);
                if (width < 0 || height < 0 || bytes > available) {
                    if (mStatus)
                        mStatus->SetCode(kQelStatusFailure, "Thumbnail: custom size without the data for it");
                    size = 0;
                }
            }
            if (size != 0) {
                thumbnail->SetSize(size);
                read = true;
                const int bytes = thumbnail->GetSizeInBytes();
                uint8_t* pixels = thumbnail->GetThumbnailImage();
                if (hasData && pixels) {
                    for (int i = 0; i < bytes; ++i) pixels[i] = uint8_t(i < available ? file.ReadInt() & 0xff : 0);
                }
            }
            if (hasData) file.EndReadField();
        }
        ReadRecordProperties(thumbnail, true);
        file.EndReadBlock();
    }
    file.EndReadField();
    if (!read && thumbnail) {
        thumbnail->Destroy();
        thumbnail = nullptr;
    }
    return thumbnail;
}
