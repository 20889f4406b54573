#include "sdk/formats/obj/QelObjFileSupport.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <string>

namespace QelObjFileSupport {

bool Open(QelFile* file, const char* path, int mode, QelString& openPath, QelStatus* status)
{
    Close(file, openPath);
    if (file && path && *path) {
        const QelString folder = QelPathUtils::GetFolderName(path);
        if (mode == 3 && !folder.IsEmpty()) QelPathUtils::CreateFolder(folder);
        if (file->Open(path, mode, false)) {
            openPath = path;
            return true;
        }
    }
    SetFailure(status, "File not opened");
    return false;
}

bool OpenReplacing(QelFile* file, const char* path, QelString& openPath, QelString& temporary, QelStatus* status)
{
    Close(file, openPath);
    Discard(file, temporary);
    // The target's folder is made; then the shared check and an exclusive temporary file beside it.
    const QelString folder = path ? QelPathUtils::GetFolderName(path) : QelString();
    if (!folder.IsEmpty() && QelFileUtils::MayReplace(path)) QelPathUtils::CreateFolder(folder);
    const bool opened = file && file->CreateTemporaryBeside(path, false, temporary);
    if (opened)
        openPath = path;
    else
        SetFailure(status, "File not opened");
    return opened;
}

bool Commit(QelFile* file, QelString& temporary, const char* target)
{
    if (temporary.IsEmpty()) return false;
    bool ok = file && file->IsOpen() && file->GetError() == 0;
    if (file && file->IsOpen()) ok = file->Close() && ok;
    if (ok) ok = QelFileUtils::CommitTemporary(temporary, target);
    else Platform::RemoveFile(temporary);
    temporary.Clear();
    return ok;
}

void Discard(QelFile* file, QelString& temporary)
{
    if (temporary.IsEmpty()) return;
    if (file && file->IsOpen()) file->Close();
    Platform::RemoveFile(temporary);
    temporary.Clear();
}

void Close(QelFile* file, QelString& openPath)
{
    if (file && file->IsOpen()) file->Close();
    openPath.Clear();
}

QelScene* SceneOf(QelDocument* document, bool fileOpen, QelStatus* status)
{
    QelScene* scene = QelCast<QelScene>(document);
    const char* problem = !document ? "Invalid document handle"
                          : !scene  ? "Document not supported"
                          : !fileOpen ? "File not opened"
                                      : nullptr;
    if (!problem) return scene;
    SetFailure(status, problem);
    return nullptr;
}

void SetFailure(QelStatus* status, const char* text)
{
    if (status) status->SetCode(kQelStatusFailure, "%s", text);
}

void Notify(QelManager* manager, const QelString& text)
{
    QelUserNotification* notification = manager ? manager->GetUserNotification() : nullptr;
    if (notification) notification->AddDetail(kQelNotificationFile, text);
}

} // namespace QelObjFileSupport
