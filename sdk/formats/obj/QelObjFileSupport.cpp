#include "sdk/formats/obj/QelObjFileSupport.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelPath.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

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
