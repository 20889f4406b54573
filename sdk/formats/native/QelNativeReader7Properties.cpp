// QelNativeReader7: property blocks ("Properties70"), the definitions section with its property
// templates, and the application of a template to a new object.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/native/QelBinaryDataSink.h"
#include "sdk/formats/native/QelLayerElementNames.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativePropertyValue.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyPage.h"

#include <cstring>

namespace {

constexpr int kFlagLockShift = 7;
constexpr int kFlagMemberShift = 11;
constexpr int kFlagBitCount = 23;
constexpr int kMaxEnumItems = 4096;

// The mask a character after "L" or "M" gives: "1".."9" and "a".."e" their value, anything else 15.
// Only a hexadecimal digit is taken as the mask character; any other one stays a letter of its own.
int FlagMaskOf(char c, bool& consumed)
{
    consumed = true;
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'e') return c - 'a' + 10;
    consumed = c == '0' || c == 'f';
    return 15;
}

struct FlagLetters {
    bool animatable = false;
    bool animated = false;
    bool limits = false;
    bool hidden = false;
    int lockMask = 0;
    int memberMask = 0;
};

FlagLetters ParseFlagLetters(const char* word)
{
    FlagLetters flags;
    for (const char* p = word; p && *p; ++p) {
        switch (*p) {
        case 'A': flags.animatable = true; break;
        case '+': flags.animated = true; break;
        case 'U': flags.limits = true; break;
        case 'H': flags.hidden = true; break;
        case 'L':
        case 'M': {
            bool consumed = false;
            const int mask = FlagMaskOf(p[1], consumed);
            (*p == 'L' ? flags.lockMask : flags.memberMask) = mask;
            if (consumed) ++p;
            break;
        }
        default: break;
        }
    }
    return flags;
}

// Each letter sets or clears its flag; a flag field (a run of bits) is written only when it differs,
// so an unchanged field stays inherited. The whole word goes to the property in one change, as the
// letters one after the other would leave it.
void ApplyFlagLetters(QelProperty& property, const FlagLetters& flags)
{
    uint32_t bits = kQelPropertyFlagAnimatable | kQelPropertyFlagUserDefined | kQelPropertyFlagAnimated |
                    kQelPropertyFlagHidden;
    uint32_t wanted = (flags.animatable ? uint32_t(kQelPropertyFlagAnimatable) : 0u) |
                      (flags.limits ? uint32_t(kQelPropertyFlagUserDefined) : 0u) |
                      (flags.animated ? uint32_t(kQelPropertyFlagAnimated) : 0u) |
                      (flags.hidden ? uint32_t(kQelPropertyFlagHidden) : 0u);
    const uint32_t effective = uint32_t(property.GetFlags());
    const auto field = [&](uint32_t mask, uint32_t value) {
        if ((effective & mask) == value) return;
        bits |= mask;
        wanted |= value;
    };
    field(kQelPropertyFlagFieldL, uint32_t(flags.lockMask) << kFlagLockShift);
    field(kQelPropertyFlagFieldM, uint32_t(flags.memberMask) << kFlagMemberShift);
    const QelPropertyHandle& handle = property.GetHandle();
    if (QelPropertyPage* page = handle.GetPage()) page->ModifyFlags(handle.GetId(), bits, wanted);
}

bool CarriesNoPropertyValue(const QelDataType& type)
{
    return type == QelGetStandardDataType(kQelDataTypeEvent) || type == QelGetStandardDataType(kQelDataTypeAction) ||
           type == QelGetStandardDataType(kQelDataTypeCompound);
}

template <typename T> void StorePropertyValue(QelProperty& property, const T& value)
{
    property.Set(&value, QelPropertyValueTraits<T>::kType, true);
}

} // namespace

// ---- Property blocks --------------------------------------------------------------------------

bool QelNativeReader7::ReadProperties70(QelObject* object)
{
    QelNativeFile* file = GetFile();
    if (!object || !file || !file->BeginReadField("Properties70")) return true;
    if (file->BeginReadBlock()) {
        const int count = file->GetFieldInstanceCount("P");
        const QelProperty& root = object->GetRootProperty();
        root.BeginBatchLookup();
        for (int i = 0; i < count; ++i) ReadPropertyRecord(object, i);
        root.EndBatchLookup();
        file->EndReadBlock();
    }
    file->EndReadField();
    return true;
}

bool QelNativeReader7::ReadObjectProperties(QelObject* object)
{
    ProgressStep(object);
    return ReadProperties70(object);
}

void QelNativeReader7::ReadPropertyRecord(QelObject* object, int index)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadFieldInstance("P", index)) return;
    // Each text is copied before the next one is read: the file reuses its text buffer.
    const QelNativeRecordText name(file.ReadString());
    const QelNativeRecordText typeWord(file.ReadString());
    const QelNativeRecordText dataTypeWord(file.ReadString());
    const QelNativeRecordText flagWord(file.ReadString());

    QelManager* manager = GetManager();
    QelDataType type = QelGetDataTypeFromName(manager, dataTypeWord.IsEmpty() ? typeWord : dataTypeWord);
    if (!type.IsValid() && !dataTypeWord.IsEmpty()) type = QelGetDataTypeFromName(manager, typeWord);
    QelProperty property;
    if (type.IsValid() && !name.IsEmpty()) {
        property = object->FindPropertyHierarchical(name, true);
        if (!property.IsValid()) {
            const char* bar = std::strrchr(name, '|');
            if (!bar) {
                property = QelProperty::Create(object, type, name, "");
            } else {
                const QelString parentName(name, size_t(bar - name.Get()));
                const QelProperty parent = object->FindPropertyHierarchical(parentName, true);
                if (parent.IsValid()) property = QelProperty::Create(parent, type, bar + 1, "");
            }
            if (property.IsValid()) property.ModifyFlag(kQelPropertyFlagCreatedByReader, true);
        }
    }
    if (property.IsValid()) {
        const FlagLetters flags = ParseFlagLetters(flagWord);
        ApplyFlagLetters(property, flags);
        const QelValueType valueType = property.GetDataType().GetType();
        int enumValue = 0;
        if (!CarriesNoPropertyValue(type)) enumValue = ReadPropertyValue(property, valueType);
        if (flags.limits) ReadPropertyLimits(property, valueType, enumValue);
    }
    file.EndReadField();
}

int QelNativeReader7::ReadPropertyValue(QelProperty& property, QelValueType valueType)
{
    QelNativeValueEncoding encoding;
    encoding.readBlob = [this](QelBinaryDataSink& sink) { return ReadBinaryDataChunks(sink); };
    return QelReadNativePropertyValue(*GetFile(), property, valueType, encoding);
}

void QelNativeReader7::ReadPropertyLimits(QelProperty& property, QelValueType valueType, int enumValue)
{
    QelNativeFile& file = *GetFile();
    double low = 0.0;
    double high = 0.0;
    switch (valueType) {
    case kQelValueByte:
        low = file.ReadByte();
        high = file.ReadByte();
        break;
    case kQelValueUByte:
        low = file.ReadUByte();
        high = file.ReadUByte();
        break;
    case kQelValueShort:
        low = file.ReadShort();
        high = file.ReadShort();
        break;
    case kQelValueUShort:
        low = file.ReadUShort();
        high = file.ReadUShort();
        break;
    case kQelValueUInteger:
        low = file.ReadUInt();
        high = file.ReadUInt();
        break;
    case kQelValueULongLong:
        low = double(file.ReadULongLong());
        high = double(file.ReadULongLong());
        break;
    case kQelValueHalfFloat:
    case kQelValueBool:
    case kQelValueFloat:
    case kQelValueNumber:
        low = file.ReadDouble();
        high = file.ReadDouble();
        break;
    case kQelValueInteger:
        low = file.ReadInt();
        high = file.ReadInt();
        break;
    case kQelValueEnum: {
        // The items in one walk of the text; each item is checked against the ones before it,
        // so a list longer than any real one is cut.
        const char* p = file.ReadString();
        int count = 0;
        for (p += std::strspn(p, "~"); *p; p += std::strspn(p, "~")) {
            const size_t n = std::strcspn(p, "~");
            if (count++ == kMaxEnumItems) {
                ReportRecord("Property %s: more than %d enum items, the rest left out", property.GetName().Buffer(),
                             kMaxEnumItems);
                break;
            }
            property.AddEnumValue(QelString(p, n));
            p += n;
        }
        StorePropertyValue(property, enumValue);
        return;
    }
    default: return;
    }
    property.SetMinLimit(low);
    property.SetMaxLimit(high);
}

// ---- Definitions ------------------------------------------------------------------------------

bool QelNativeReader7::ReadDefinitions(QelDocument*, QelArray<QelString*>& objectTypes)
{
    QelNativeFile* file = GetFile();
    if (!file || !file->BeginReadField("Definitions")) return true;
    if (file->BeginReadBlock()) {
        file->ReadIntField("Version", 0);
        QelRedBlackTree<QelString> known;
        for (int i = 0; i < objectTypes.GetCount(); ++i) known.Insert(*objectTypes[i]);
        while (file->BeginReadField("ObjectType")) {
            QelString word = file->ReadString();
            if (word == "Character") word = "Constraint";
            if (known.Insert(word).inserted) {
                QelString* copy = QelNew<QelString>(word);
                if (copy && objectTypes.Add(copy) < 0) QelDelete(copy);
                if (file->BeginReadBlock()) {
                    ReadPropertyTemplates();
                    file->EndReadBlock();
                }
            }
            file->EndReadField();
        }
        file->EndReadBlock();
    }
    file->EndReadField();
    return true;
}

void QelNativeReader7::ReadPropertyTemplates()
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    while (file.BeginReadField("PropertyTemplate")) {
        const QelString className = file.ReadString();
        if (file.BeginReadBlock()) {
            const QelClassId classId = QelManager::FindClass(className);
            QelObject* object = classId.IsValid() && manager
                                    ? manager->CreateObject(classId, className + "_TemplateObject")
                                    : nullptr;
            if (object) {
                manager->UnregisterObject(object);
                ReadProperties70(object);
                if (!mImpl->templates.Add(classId.GetInfo(), object)) object->Destroy();
            }
            file.EndReadBlock();
        }
        file.EndReadField();
    }
}

void QelNativeReader7::ReadStatisticsAtOpen()
{
    QelNativeReader7Impl& s = *mImpl;
    QelNativeFile* file = s.file;
    if (!s.statistics) s.statistics = QelNew<QelFileStatistics>();
    if (!s.statistics || !file || !file->ProjectOpenMainSection()) return;
    s.statistics->Reset();
    QelCountNativeObjectTypes(*file, *s.statistics, true);
    file->RewindBlock();
    file->CloseSection();
}

// ---- Templates --------------------------------------------------------------------------------

bool QelNativeReader7::ApplyTemplates(const QelTemplateMap& templates, QelObject* object)
{
    if (!object) return false;
    const QelTemplateMap::Template* model = templates.FindTemplate(object->GetRuntimeClassId().GetInfo());
    if (!model) return false;
    const QelProperty& root = object->GetRootProperty();
    root.BeginBatchLookup();
    for (int i = 0; i < model->settings.GetCount(); ++i) {
        const QelTemplateMap::Setting& setting = model->settings[i];
        const QelProperty& p = setting.property;
        QelProperty q = object->FindPropertyHierarchical(*setting.path, true);
        if (q.IsValid()) {
            if (setting.ownValue && q.GetValueInheritType() == 1) q.CopyValue(p);
            for (int bit = 0; bit < kFlagBitCount; ++bit) {
                const QelPropertyFlags flag = QelPropertyFlags(1 << bit);
                if ((setting.ownFlags & flag) && q.GetFlagInheritType(flag) != 0) q.ModifyFlag(flag, p.GetFlag(flag));
            }
            continue;
        }
        const QelProperty parent =
            setting.parentPath ? object->FindPropertyHierarchical(*setting.parentPath, true) : root;
        if (!parent.IsValid()) continue;
        QelProperty made = QelProperty::Create(parent, p);
        if (made.IsValid()) made.CopyValue(p);
    }
    root.EndBatchLookup();
    return true;
}

// ---- Enumeration words ------------------------------------------------------------------------

int QelNativeReader7::MappingModeFromName(const char* word) { return QelMappingModeFromName(word); }

int QelNativeReader7::ReferenceModeFromName(const char* word) { return QelReferenceModeFromName(word); }
