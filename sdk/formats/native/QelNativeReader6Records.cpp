// QelNativeReader6: records that hold little beyond their property block (binding tables and
// operators with their entry tables, selection nodes and sets, collections, documents,
// implementations, generic nodes). A binding table's embedded description files go to the media
// folder through the file layer, which keeps every name inside it.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"

bool QelNativeReader6::ReadVersionAndProperties(QelObject* object, int defaultVersion)
{
    GetFile()->ReadIntField("Version", defaultVersion);
    return ReadObjectProperties(object);
}

bool QelNativeReader6::ReadBindingOperator(QelBindingOperator* bindingOperator)
{
    const bool result = ReadVersionAndProperties(bindingOperator, 100);
    QelReadNativeBindingEntries(*GetFile(), bindingOperator);
    return result;
}

bool QelNativeReader6::ReadBindingTable(QelBindingTable* table)
{
    QelNativeReader6Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    const bool result = ReadVersionAndProperties(table, 100);
    QelReadNativeBindingEntries(file, table);
    if (!s.GetBoolOption(QelNativeReader6Options::kExtractEmbedded, true)) return result;
    QelString absolute;
    QelString relative;
    bool extracted = false;
    while (file.BeginReadField("File")) {
        if (file.BeginReadBlock()) {
            QelString name = file.ReadStringField("Filename", "");
            QelString relativeName = file.ReadStringField("RelativeFilename", "");
            if (file.BeginReadField("Content")) {
                const QelString folder = s.GetStringOption(QelNativeReader6Options::kExtractFolder);
                const QelString media = file.GetMediaFolderPath(true, folder.IsEmpty() ? nullptr : folder.Buffer());
                if (!media.IsEmpty() && file.ExtractEmbeddedFile(name, relativeName, media, nullptr)) {
                    if (extracted) {
                        absolute += "|";
                        relative += "|";
                    }
                    absolute += name;
                    relative += relativeName;
                    extracted = true;
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    if (extracted) {
        table->DescAbsoluteURL.Set(absolute);
        table->DescRelativeURL.Set(relative);
    }
    return result;
}

bool QelNativeReader6::ReadSelectionNode(QelSelectionNode* node)
{
    ReadVersionAndProperties(node, 100);
    QelReadNativeSelectionNodeFields(*GetFile(), node);
    return true;
}

bool QelNativeReader6::ReadSelectionSet(QelSelectionSet* set)
{
    ReadVersionAndProperties(set, 100);
    // The members arrive as connections.
    GetFile()->ReadIntField("NbSelectionNodes", 0);
    return true;
}
