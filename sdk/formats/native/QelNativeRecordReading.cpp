#include "sdk/formats/native/QelNativeRecordReading.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelProperty.h"

bool QelCloseNativeReaderFile(QelNativeFile*& file, QelFile*& callerFile, int64_t callerFilePosition)
{
    const bool closed = file->CloseProject();
    QelDelete(file);
    file = nullptr;
    if (callerFile && callerFile->IsOpen()) callerFile->Seek(callerFilePosition, 0);
    callerFile = nullptr;
    return closed;
}

void QelReadNativeDocumentMetaData(QelNativeFile& file, QelDocumentInfo& info)
{
    if (!file.BeginReadField("MetaData")) return;
    if (file.BeginReadBlock()) {
        file.ReadIntField("Version", 0);
        file.ReadStringField("Title", info.Title);
        file.ReadStringField("Subject", info.Subject);
        file.ReadStringField("Author", info.Author);
        file.ReadStringField("Keywords", info.Keywords);
        file.ReadStringField("Revision", info.Revision);
        file.ReadStringField("Comment", info.Comment);
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelCountNativeObjectTypes(QelNativeFile& file, QelFileStatistics& statistics, bool readVersion)
{
    if (!file.BeginReadField("Definitions")) return;
    if (file.BeginReadBlock()) {
        if (readVersion) file.ReadIntField("Version", 0);
        while (file.BeginReadField("ObjectType")) {
            const QelString word = file.ReadString();
            int count = 0;
            if (file.BeginReadBlock()) {
                count = file.ReadIntField("Count", 0);
                file.EndReadBlock();
            }
            statistics.AddItem(word, count);
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
}

void QelConnectNativeLink(QelObject& source, const QelProperty& sourceProperty, QelObject& destination,
                          const QelProperty& destinationProperty)
{
    QelProperty target = destinationProperty.IsValid() ? destinationProperty : destination.GetRootProperty();
    if (sourceProperty.IsValid()) {
        if (!target.IsConnectedSourceProperty(sourceProperty)) target.ConnectSourceProperty(sourceProperty);
    } else if (!target.IsConnectedSourceObject(&source)) {
        target.ConnectSourceObject(&source);
    }
}

bool QelCheckNativePassword(QelNativeFile* file, const char* password, QelStatus* status)
{
    if (!file->IsPasswordProtected() || file->CheckPassword(password)) return true;
    if (status) status->SetCode(kQelStatusPasswordError, "Wrong password");
    return false;
}
