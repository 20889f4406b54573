// QelNativeReader7: scene information, the documents and references sections, binary data
// chunks, embedded files and the renaming of sub-document members.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelBinaryDataSink.h"
#include "sdk/formats/native/QelDocumentWalk.h"
#include "sdk/formats/native/QelImportEvents.h"
#include "sdk/formats/native/QelNativeBinaryChunks.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/formats/native/QelReferenceList.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <cstring>

namespace {

// Text built piece by piece in one growing buffer: a file may hold very many pieces.
class JoinedText {
public:
    void Append(const char* text)
    {
        for (const char* p = text; p && *p; ++p) mChars.Add(*p);
    }
    QelString Text() const
    {
        return mChars.GetCount() > 0 ? QelString(mChars.GetArray(), size_t(mChars.GetCount())) : QelString();
    }
    bool IsEmpty() const { return mChars.GetCount() == 0; }

private:
    QelArray<char> mChars;
};

// Embedded names are relative names inside the media folder: no absolute names, no drive or
// network prefixes and no ".." parts, whatever they would resolve to.
bool IsPlainRelativeName(const QelString& name)
{
    if (name.IsEmpty() || name[0] == '/' || name[0] == '\\' || name.Find(':') >= 0) return false;
    const int parts = name.GetTokenCount("/\\");
    for (int i = 0; i < parts; ++i)
        if (name.GetToken(i, "/\\") == "..") return false;
    return true;
}

// The "|"-separated items of a text, empty ones included.
QelArray<QelString*> SplitUrlItems(const QelString& text)
{
    QelArray<QelString*> items;
    size_t start = 0;
    const size_t length = text.Length();
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != '|') continue;
        QelString* item = QelNew<QelString>(text.Mid(start, i - start));
        if (item && items.Add(item) < 0) QelDelete(item);
        start = i + 1;
    }
    return items;
}

} // namespace

// ---- Scene information ------------------------------------------------------------------------

QelDocumentInfo* QelNativeReader7::ReadSceneInfo()
{
    QelNativeFile* file = GetFile();
    if (!file || !file->BeginReadField("SceneInfo")) return nullptr;
    QelDocumentInfo* info = nullptr;
    if (file->BeginReadBlock()) {
        const QelString type = file->ReadStringField("Type", "");
        info = ReadDocumentInfo(type);
        file->EndReadBlock();
    }
    file->EndReadField();
    return info;
}

QelDocumentInfo* QelNativeReader7::ReadDocumentInfo(const char* type)
{
    QelNativeFile& file = *GetFile();
    if (!type || QelStringCompareNoCase(type, "UserData") != 0) return nullptr;
    QelDocumentInfo* info = mImpl->CreateDocumentInfo();
    if (!info) return nullptr;
    file.ReadIntField("Version", 0);
    info->SetSceneThumbnail(ReadSceneInfoThumbnail());
    QelReadNativeDocumentMetaData(file, *info);
    ProgressStep(info);
    ReadProperties70(info);
    return info;
}

// ---- Documents --------------------------------------------------------------------------------

bool QelNativeReader7::ReadDocuments(QelDocument* document)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("Documents")) return true;
    bool result = true;
    if (file.BeginReadBlock()) {
        if (file.ReadIntField("Count", 0) <= 0) {
            if (mStatus) mStatus->SetCode(kQelStatusFailure, "File is corrupted (or invalid)");
            result = false;
        }
        for (int i = 0; result && file.BeginReadField("Document"); ++i) {
            const int64_t id = file.ReadLongLong();
            const QelString name = file.ReadString();
            const QelString classWord = file.ReadString();
            if (file.BeginReadBlock()) {
                const int64_t root = file.ReadLongLongField("RootNode", -1);
                QelDocument* part = i == 0 ? document : CreateSubDocument(classWord, name, root != -1);
                if (!part) {
                    result = false;
                } else {
                    if (part == document) {
                        document->SetInitialName(name);
                        document->SetName(name);
                    }
                    RegisterObject(id, part);
                    if (root != -1) RegisterRootNode(part, root);
                    ProgressStep(part);
                    ReadProperties70(part);
                    if (file.GetFieldInstanceCount("SceneInfo") > 0)
                        if (QelDocumentInfo* info = ReadSceneInfo()) part->SetDocumentInfo(info);
                }
                file.EndReadBlock();
            }
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return result;
}

QelDocument* QelNativeReader7::CreateSubDocument(const char* classWord, const char* name, bool hasRootNode)
{
    QelManager* manager = GetManager();
    if (!manager) return nullptr;
    // No class is made at run time for a document word: an unknown word is a scene or a document.
    QelClassId classId = ResolveClass(classWord, "", QelClassId());
    if (!classId.IsValid()) classId = hasRootNode ? QelScene::ClassId : QelDocument::ClassId;
    QelObject* object = manager->CreateObject(classId, name);
    QelDocument* result = QelCast<QelDocument>(object);
    if (!result && object) object->Destroy();
    return result;
}

void QelNativeReader7::RegisterRootNode(QelDocument* document, int64_t id)
{
    if (QelScene* scene = QelCast<QelScene>(document)) {
        RegisterObject(id, scene->GetRootNode());
        return;
    }
    RegisterObject(id, QelNode::CreateInContainer(document, "RootNode"));
}

// ---- References -------------------------------------------------------------------------------

void QelNativeReader7::ReadDocumentPath(QelString& rootDocumentName, QelString& documentPath,
                                        QelString& lastDocumentName)
{
    QelNativeFile& file = *GetFile();
    JoinedText path;
    bool first = true;
    auto add = [&](const char* name) {
        if (first) rootDocumentName = name;
        else path.Append("::");
        path.Append(name);
        lastDocumentName = name;
        first = false;
    };
    if (file.BeginReadField("DocumentPath")) {
        const int count = file.GetValueCount();
        for (int i = 0; i < count; ++i) add(file.ReadString());
        file.EndReadField();
    } else {
        int depth = 0;
        while (file.BeginReadField("Document")) {
            add(file.ReadString());
            if (!file.BeginReadBlock()) {
                file.EndReadField();
                break;
            }
            ++depth;
        }
        for (; depth > 0; --depth) {
            file.EndReadBlock();
            file.EndReadField();
        }
    }
    documentPath = path.Text();
}

bool QelNativeReader7::ReadReferences(QelDocument* document, QelReferenceList& references)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("References")) return true;
    if (file.BeginReadBlock()) {
        while (file.BeginReadField("Reference")) {
            const QelString name = file.ReadString();
            const bool external = QelString(file.ReadString()) == "External";
            QelString objectName;
            QelString root;
            QelString path;
            QelString last;
            int64_t id = -1;
            if (file.BeginReadBlock()) {
                if (file.BeginReadField("Object")) {
                    if (!external) id = file.ReadLongLong();
                    objectName = file.ReadString();
                    file.EndReadField();
                }
                ReadDocumentPath(root, path, last);
                file.EndReadBlock();
            }
            references.Add(external, name, objectName, root, path, id);
            file.EndReadField();
        }
        while (file.BeginReadField("FilePathUrl")) {
            QelEventReferencedDocument event;
            event.mUrl = file.ReadString();
            QelString root;
            QelString path;
            QelString last;
            if (file.BeginReadBlock()) {
                file.ReadStringField("ObjectType", event.mObjectType);
                ReadDocumentPath(root, path, last);
                file.EndReadBlock();
            }
            event.mDocumentName = last;
            const size_t parentLength = path.Length() >= last.Length() + 2 ? path.Length() - last.Length() - 2 : 0;
            event.mParentPath = path.Left(parentLength);
            if (document && references.FindExternalByPath(path)) document->GetEmitter().Emit(event);
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}

// ---- Binary data and embedded files -----------------------------------------------------------

bool QelNativeReader7::ReadBinaryDataChunks(QelBinaryDataSink& sink)
{
    return QelReadNativeBinaryChunks(*GetFile(), sink, mStatus);
}

QelString QelNativeReader7::CreateMediaFolder()
{
    const QelString folder = mImpl->GetStringOption(QelNativeReader7Options::kExtractFolder);
    return QelString(GetFile()->GetMediaFolderPath(true, folder.IsEmpty() ? nullptr : folder.Buffer()));
}

bool QelNativeReader7::ReadEmbedding(QelDocument*)
{
    QelNativeReader7Impl& s = *mImpl;
    QelNativeFile& file = *GetFile();
    if (!s.GetBoolOption(QelNativeReader7Options::kExtractEmbedded, true) || !file.BeginReadField("Embedding")) return true;
    if (file.BeginReadBlock()) {
        QelString media;
        while (file.BeginReadField("File")) {
            if (media.IsEmpty()) media = CreateMediaFolder();
            if (media.IsEmpty()) {
                file.EndReadField();
                if (mStatus)
                    mStatus->SetCode(kQelStatusFailure, "Unable to create .qem folder to extract embedded files");
                break;
            }
            if (file.BeginReadBlock()) {
                const QelString name = file.ReadStringField("Filename", "");
                QelString path;
                const bool inside = IsPlainRelativeName(name) && QelPathUtils::ResolveInFolder(media, name, path);
                if (!inside && mStatus)
                    mStatus->SetCode(kQelStatusFailure, "Embedded file name refused (outside the media folder): %s",
                                     name.Buffer());
                if (file.BeginReadField("Content")) {
                    if (inside) {
                        QelFileDataSink sink(path);
                        bool ok = ReadBinaryDataChunks(sink);
                        ok = sink.Close() && ok;
                        if (!ok) QelFileUtils::Delete(path);
                    }
                    file.EndReadField();
                }
                if (inside && file.BeginReadField("Consumers")) {
                    ReadConsumers(name);
                    file.EndReadField();
                }
                file.EndReadBlock();
            }
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}

void QelNativeReader7::ReadConsumers(const char* fileName)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadBlock()) return;
    while (file.BeginReadField("Consumer")) {
        const int64_t id = file.ReadLongLong();
        const QelString propertyName = file.ReadString();
        const int index = file.ReadInt();
        QelObject* object = GetObjectFromId(id);
        QelProperty property = object ? object->FindPropertyHierarchical(propertyName, true) : QelProperty();
        if (property.IsValid() && QelXRefManager::GetUrl(property, index) != fileName) {
            QelArray<QelString*> items = SplitUrlItems(property.GetString());
            if (index >= 0 && index < items.GetCount()) {
                *items[index] = fileName;
                JoinedText text;
                for (int i = 0; i < items.GetCount(); ++i) {
                    if (i > 0) text.Append("|");
                    text.Append(*items[i]);
                }
                property.Set(text.Text());
            }
            for (int i = 0; i < items.GetCount(); ++i) QelDelete(items[i]);
        }
        file.EndReadField();
    }
    file.EndReadBlock();
}

// ---- Sub-document names -----------------------------------------------------------------------

void QelNativeReader7::StripDocumentNamePrefixes(QelDocument* document) { QelStripSubDocumentPrefixes(document); }
