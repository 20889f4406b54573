#include "sdk/formats/native/QelNativeRecordReading.h"

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelDocumentInfo.h"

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
