// QelNativeReader7: the per-file import options, the take descriptions and the "Takes" section,
// and the global settings read when the file is opened.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelScene.h"

namespace {

// Description and time spans of a take, from the current block.
void ReadTakeContent(QelNativeFile& file, QelTakeInfo& take)
{
    file.ReadStringField("Comments", take.mDescription, "");
    take.mLocalTimeSpan = file.ReadTimeSpanField("LocalTime");
    take.mReferenceTimeSpan = file.ReadTimeSpanField("ReferenceTime");
}

} // namespace

void QelNativeReader7::ReadFileOptions()
{
    QelNativeFile& file = *GetFile();
    QelIOSettings* settings = GetIOSettings();
    file.RewindBlock();
    if (settings) {
        settings->SetBoolProp(QelNativeReader7Options::kPasswordEnable, file.IsPasswordProtected());
        const int models = file.GetFieldInstanceCount("Model");
        settings->SetIntProp(QelNativeReader7Options::kModelCount, models);
        for (int i = 0; i < models && file.BeginReadField("Model"); ++i) {
            const QelString name = file.ReadString();
            file.EndReadField();
            if (QelObject::StripToLastColon(name) == "~qelexport~") settings->SetBoolProp(QelNativeReader7Options::kTemplate, true);
        }
        settings->SetIntProp(QelNativeReader7Options::kDeviceCount, file.GetFieldInstanceCount("Device"));
    }
    ReadTakeInfos();
    file.RewindBlock();
}

void QelNativeReader7::ReadTakeInfos()
{
    QelNativeReader7Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    s.ClearTakeInfos();
    if (QelIOSettings* settings = GetIOSettings()) settings->SetStringProp(QelNativeReader7Options::kCurrentTake, QelString());
    if (!file.BeginReadField("Takes")) return;
    QelString current;
    bool found = false;
    if (file.BeginReadBlock()) {
        file.ReadStringField("Current", current, "");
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
                        if (takeFile.ProjectOpenDirect(path, this, false, true, nullptr)) {
                            ReadTakeContent(takeFile, *take);
                            takeFile.CloseProject();
                        } else if (file.IsVersion2000OrLater()) {
                            ReadTakeContent(file, *take);
                        }
                    } else {
                        ReadTakeContent(file, *take);
                    }
                    file.EndReadBlock();
                }
                take->mImportName = take->mName;
                if (s.takeInfos.Add(take) < 0) {
                    QelDelete(take);
                } else if (take->mName == current) {
                    found = true;
                }
            }
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    if (!found) current = s.takeInfos.GetCount() > 0 ? s.takeInfos[0]->mName : QelString();
    if (QelIOSettings* settings = GetIOSettings()) settings->SetStringProp(QelNativeReader7Options::kCurrentTake, current);
}

bool QelNativeReader7::ReadTakes(QelDocument* document)
{
    QelScene* scene = QelCast<QelScene>(document);
    QelNativeFile& file = *GetFile();
    if (!scene || !file.BeginReadField("Takes")) return true;
    if (file.BeginReadBlock()) {
        while (file.BeginReadField("Take")) {
            const QelString name = file.ReadString();
            for (int i = 0; !name.IsEmpty() && i < mImpl->takeInfos.GetCount(); ++i) {
                const QelTakeInfo* take = mImpl->takeInfos[i];
                if (take->mName.Compare(name) != 0) continue;
                if (take->mSelected) scene->SetTakeInfo(*take);
                break;
            }
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}

void QelNativeReader7::ReadGlobalSettingsAtOpen(QelGlobalSettings* settings, bool open)
{
    QelNativeFile* file = GetFile();
    if (!file || !settings) return;
    if (open && !file->ProjectOpenMainSection()) return;
    int major = 0;
    int minor = 0;
    int revision = 0;
    QelNativeFile::SplitVersion(file->GetSectionVersion(0), major, minor, revision);
    auto readHere = [&] {
        if (!file->BeginReadField("GlobalSettings")) return;
        if (file->BeginReadBlock()) {
            ReadGlobalSettings(settings);
            file->EndReadBlock();
        }
        file->EndReadField();
    };
    if (minor > 0) {
        readHere();
    } else if (file->BeginReadField("Objects")) {
        if (file->BeginReadBlock()) {
            readHere();
            file->EndReadBlock();
        }
        file->EndReadField();
    }
    if (open) {
        file->RewindBlock();
        file->CloseSection();
    }
}
