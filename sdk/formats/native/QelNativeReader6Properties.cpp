// QelNativeReader6: property blocks ("Properties70" and "Properties60"), the document name, the
// references section with its referenced-document events, and the definitions with their templates.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelBinaryDataSink.h"
#include "sdk/formats/native/QelImportEvents.h"
#include "sdk/formats/native/QelNativeBinaryChunks.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativePropertyValue.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeReader7.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/formats/native/QelReferenceList.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelLibrary.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"

#include <cstring>

namespace {

// A hostile item list is cut here, as the version-7 reader cuts its lists.
constexpr int kMaxEnum6Items = 4096;

struct Flag6Letters {
    bool animatable = false;
    bool animated = false;
    bool user = false;
    bool hidden = false;
    bool attribute = false;
};

Flag6Letters ParseFlag6Letters(const char* word)
{
    Flag6Letters flags;
    for (const char* p = word; p && *p; ++p) {
        switch (*p) {
        case 'A': flags.animatable = true; break;
        case '+': flags.animated = true; break;
        case 'U': flags.user = true; break;
        case 'H': flags.hidden = true; break;
        case 'N': flags.attribute = true; break;
        default: break;
        }
    }
    return flags;
}

// Each flag changes only when it differs, so that an unchanged flag stays inherited.
void SetFlag6(QelProperty& property, QelPropertyFlags flag, bool on)
{
    if (property.GetFlag(flag) != on) property.ModifyFlag(flag, on);
}

bool CarriesNoValue6(const QelDataType& type)
{
    return type == QelGetStandardDataType(kQelDataTypeEvent) || type == QelGetStandardDataType(kQelDataTypeAction) ||
           type == QelGetStandardDataType(kQelDataTypeCompound);
}

template <typename T> void Store6(QelProperty& property, const T& value)
{
    property.Set(&value, QelPropertyValueTraits<T>::kType, true);
}

// The value of a line by the property's base value type; an enumeration's int is returned.
// Version 6 writes bytes, shorts and bools as full ints.
int ReadLine6Value(QelNativeFile& file, QelProperty& property, QelValueType valueType, QelStatus* status)
{
    QelNativeValueEncoding encoding;
    encoding.narrowAsInt = true;
    // A failed chunk leaves the property's value as it was.
    encoding.readBlob = [&](QelBinaryDataSink& sink) { return QelReadNativeBinaryChunks(file, sink, status); };
    return QelReadNativePropertyValue(file, property, valueType, encoding);
}

// The limits (or enumeration items) after the value of a "U" line.
void ReadLine6Limits(QelNativeFile& file, QelProperty& property, QelValueType valueType, int enumValue,
                    QelStatus* status)
{
    double low = 0.0;
    double high = 0.0;
    switch (valueType) {
    case kQelValueByte:
    case kQelValueUByte:
    case kQelValueShort:
    case kQelValueUShort:
    case kQelValueBool:
    case kQelValueInteger:
        low = file.ReadInt();
        high = file.ReadInt();
        break;
    case kQelValueUInteger:
        low = file.ReadUInt();
        high = file.ReadUInt();
        break;
    case kQelValueLongLong:
        low = double(file.ReadLongLong());
        high = double(file.ReadLongLong());
        break;
    case kQelValueULongLong:
        low = double(file.ReadULongLong());
        high = double(file.ReadULongLong());
        break;
    case kQelValueHalfFloat:
    case kQelValueFloat:
    case kQelValueNumber:
        low = file.ReadDouble();
        high = file.ReadDouble();
        break;
    case kQelValueEnum: {
        // Cut at every "~" in one walk: a leading "~" gives an empty first item, a trailing one no
        // empty last item.
        const char* p = file.ReadString();
        int count = 0;
        while (p && *p) {
            const size_t n = std::strcspn(p, "~");
            if (count++ == kMaxEnum6Items) {
                if (status)
                    status->SetCode(kQelStatusFailure, "Property %s: more than %d enum items, the rest left out",
                                    property.GetName().Buffer(), kMaxEnum6Items);
                break;
            }
            property.AddEnumValue(QelString(p, n));
            p += n;
            if (*p == '~') ++p;
        }
        Store6(property, enumValue);
        return;
    }
    default: return;
    }
    property.SetMinLimit(low);
    property.SetMaxLimit(high);
}

} // namespace

// ---- Property blocks --------------------------------------------------------------------------

bool QelNativeReader6::ReadPropertyBlock(QelObject* object, bool readAttributeProperties)
{
    QelNativeFile* file = GetFile();
    if (!file) return false;
    bool properties70 = true;
    if (!file->BeginReadField("Properties70")) {
        properties70 = false;
        if (!file->BeginReadField("Properties60")) return false;
    }
    if (file->BeginReadBlock()) {
        const int count = file->GetFieldInstanceCount("Property");
        if (object) {
            const QelProperty& root = object->GetRootProperty();
            root.BeginBatchLookup();
            for (int i = 0; i < count; ++i) ReadPropertyLine(object, i, readAttributeProperties, properties70);
            root.EndBatchLookup();
        }
        file->EndReadBlock();
    }
    file->EndReadField();
    return true;
}

void QelNativeReader6::ReadPropertyLine(QelObject* object, int index, bool readAttributeProperties, bool properties70)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadFieldInstance("Property", index)) return;
    // Each text is copied before the next is read: the file reuses its text buffer.
    const QelNativeRecordText name(file.ReadString());
    const QelNativeRecordText typeWord(file.ReadString());
    const QelNativeRecordText dataTypeWord(properties70 ? file.ReadString() : nullptr);
    const QelNativeRecordText flagWord(file.ReadString());
    const Flag6Letters flags = ParseFlag6Letters(flagWord);
    if (flags.attribute && !readAttributeProperties) {
        file.EndReadField();
        return;
    }
    QelManager* manager = GetManager();
    QelDataType type;
    if (!dataTypeWord.IsEmpty()) type = QelGetDataTypeFromName(manager, dataTypeWord);
    if (!type.IsValid()) type = QelGetDataTypeFromName(manager, typeWord);
    if (!type.IsValid() || name.IsEmpty()) {
        file.EndReadField();
        return;
    }

    QelNode* node = QelCast<QelNode>(object);
    QelNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    QelObject* target = flags.attribute && attribute ? attribute : object;
    QelProperty property = target->FindPropertyHierarchical(name, true);
    if (!property.IsValid() && !flags.attribute && attribute)
        property = attribute->FindPropertyHierarchical(name, true);
    if (!property.IsValid()) {
        const char* bar = std::strrchr(name, '|');
        QelProperty parent;
        if (bar) parent = target->FindPropertyHierarchical(QelString(name, size_t(bar - name.Get())), true);
        if (parent.IsValid())
            property = QelProperty::Create(parent, type, bar + 1, "");
        else
            property = QelProperty::Create(target, type, name, "");
        if (property.IsValid()) property.ModifyFlag(kQelPropertyFlagCreatedByReader, true);
    }
    if (property.IsValid()) {
        SetFlag6(property, kQelPropertyFlagAnimatable, flags.animatable);
        SetFlag6(property, kQelPropertyFlagUserDefined, flags.user);
        SetFlag6(property, kQelPropertyFlagAnimated, flags.animated);
        SetFlag6(property, kQelPropertyFlagHidden, flags.hidden);
        const QelDataType& own = property.GetDataType();
        const QelValueType valueType = own.GetType();
        int enumValue = 0;
        if (!CarriesNoValue6(own)) enumValue = ReadLine6Value(file, property, valueType, mStatus);
        if (flags.user) ReadLine6Limits(file, property, valueType, enumValue, mStatus);
    }
    file.EndReadField();
}

bool QelNativeReader6::ReadRecordProperties(QelObject* object, bool readAttributeProperties)
{
    ProgressStep(object);
    return ReadPropertyBlock(object, readAttributeProperties);
}

bool QelNativeReader6::ReadObjectProperties(QelObject* object) { return ReadRecordProperties(object, false); }

// ---- Document name and references -------------------------------------------------------------

void QelNativeReader6::ReadDocumentName(QelDocument* document)
{
    QelNativeFile& file = *GetFile();
    QelString name;
    if (file.BeginReadField("Document")) {
        if (file.BeginReadBlock()) {
            file.ReadStringField("Name", name, "");
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    document->SetInitialName(name);
    document->SetName(name);
}

namespace {

// The nested "Document" fields of the current block, outermost first: the first name, the last
// one, the path of all but the last and the path of all ("::"-joined). Files may nest without
// end, so the walk stops at a fixed depth.
struct Document6Names {
    QelString first;
    QelString last;
    QelString parentPath;
    QelString path;
    int count = 0;
};

Document6Names ReadDocument6Names(QelNativeFile& file)
{
    Document6Names names;
    int depth = 0;
    while (depth < QelNativeReader6Impl::kMaxDocumentDepth && file.BeginReadField("Document")) {
        const QelString name = file.ReadString();
        if (names.count == 0) {
            names.first = name;
        } else {
            if (names.count > 1) names.parentPath += "::";
            names.parentPath += names.last;
            names.path += "::";
        }
        names.path += name;
        names.last = name;
        ++names.count;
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
    return names;
}

} // namespace

bool QelNativeReader6::ReadReferences(QelDocument* document, QelReferenceList& references)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadField("References")) return true;
    if (file.BeginReadBlock()) {
        while (file.BeginReadField("FilePathUrl")) {
            QelEventReferencedDocument event;
            event.mUrl = file.ReadString();
            if (file.BeginReadBlock()) {
                file.ReadStringField("ObjectType", event.mObjectType, "");
                const Document6Names names = ReadDocument6Names(file);
                event.mDocumentName = names.last;
                event.mParentPath = names.parentPath;
                file.EndReadBlock();
            }
            if (document) document->GetEmitter().Emit(event);
            file.EndReadField();
        }
        while (file.BeginReadField("Reference")) {
            const QelString name = file.ReadString();
            const bool external = QelString(file.ReadString()) == "External";
            QelString objectName;
            Document6Names names;
            if (file.BeginReadBlock()) {
                file.ReadStringField("Object", objectName, "");
                names = ReadDocument6Names(file);
                file.EndReadBlock();
            }
            references.Add(external, name, objectName, names.first, names.path, -1);
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}

void QelNativeReader6::ResolveReferences(QelDocument* document, QelReferenceList& references)
{
    QelManager* manager = GetManager();
    if (!manager || !document) return;
    const bool readingLibrary = QelCast<QelLibrary>(document) != nullptr;
    QelDocument* root = document->GetRootDocument();
    for (int i = 0; i < manager->GetDocumentCount(); ++i) {
        QelDocument* other = manager->GetDocument(i);
        if (!other || other == document) continue;
        if (other->GetRootDocument() != root) {
            references.Resolve(document, other, false);
        } else if (readingLibrary) {
            QelLibrary* library = QelCast<QelLibrary>(other);
            if (library && library != manager->GetRootLibrary() && library != manager->GetSystemLibrary() &&
                library != manager->GetUserLibrary())
                references.Resolve(document, other, true);
        }
    }
    if (references.HasUnresolvedExternal() && mStatus)
        mStatus->SetCode(kQelStatusFailure, "Unresolved external references");
}

// ---- Definitions and templates ----------------------------------------------------------------

bool QelNativeReader6::ReadDefinitions(QelDocument*, QelArray<QelString*>& objectTypes)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!file.BeginReadField("Definitions")) return true;
    if (file.BeginReadBlock()) {
        file.ReadIntField("Version", 0);
        QelRedBlackTree<QelString> known;
        for (int i = 0; i < objectTypes.GetCount(); ++i) known.Insert(*objectTypes[i]);
        while (file.BeginReadField("ObjectType")) {
            QelString word = file.ReadString();
            // Characters are stored as constraint records.
            if (word == "Character") word = "Constraint";
            if (known.Insert(word).inserted) {
                QelString* copy = QelNew<QelString>(word);
                if (copy && objectTypes.Add(copy) < 0) QelDelete(copy);
                if (manager && file.BeginReadBlock()) {
                    while (file.BeginReadField("PropertyTemplate")) {
                        const QelString className = file.ReadString();
                        const QelClassId classId = QelManager::FindClass(className);
                        if (classId.IsValid() && file.BeginReadBlock()) {
                            QelObject* object = manager->CreateObject(classId, className + "_TemplateObject");
                            if (object) {
                                manager->UnregisterObject(object);
                                const bool block = ReadPropertyBlock(object, true);
                                if (!block || !mImpl->templates.Add(classId.GetInfo(), object)) object->Destroy();
                            }
                            file.EndReadBlock();
                        }
                        file.EndReadField();
                    }
                    file.EndReadBlock();
                }
            }
            file.EndReadField();
        }
        file.EndReadBlock();
    }
    file.EndReadField();
    return true;
}

bool QelNativeReader6::ApplyClassTemplate(QelObject* object)
{
    // The rule is the version-7 reader's: values the object still inherits, flags it does not set.
    return mImpl && QelNativeReader7::ApplyTemplates(mImpl->templates, object);
}
