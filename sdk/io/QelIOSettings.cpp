#include "sdk/io/QelIOSettings.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

QelClassId QelIOSettings::ClassId;

namespace {

constexpr const char* kSettingsRootName = "IOSRoot";
constexpr size_t kSettingsRootPrefixLength = 8; // "IOSRoot|"

constexpr const char* kSettingsMergeModeDescriptions[] = {
    "Adds content to the scene.",
    "Adds new content and updates only animation on matching objects in the scene.",
    "Updates only animation on matching objects in the scene.",
};

// Calls visit on the property and every property below it, parents before children. An explicit
// stack keeps deep trees (option files can nest) off the native stack.
template <typename Visit> void SettingsForEachInTree(const QelProperty& top, Visit visit)
{
    if (!top.IsValid()) return;
    QelArray<QelPropertyHandle> pending;
    pending.Add(top.GetHandle());
    while (pending.GetCount() > 0) {
        const QelProperty property(pending.RemoveLast());
        visit(property);
        for (QelProperty child = property.GetChild(); child.IsValid(); child = child.GetSibling())
            pending.Add(child.GetHandle());
    }
}

template <typename T> T SettingsReadOption(const QelProperty& option, QelValueType type, const T& defaultValue)
{
    if (!option.IsValid()) return defaultValue;
    T value{};
    return option.Get(&value, type) ? value : defaultValue;
}

template <typename T> void SettingsWriteOption(QelProperty option, QelValueType type, const T& value)
{
    if (option.IsValid()) option.Set(&value, type, true);
}

} // namespace

QelIOSettings* QelIOSettings::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelIOSettings*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelIOSettings* QelIOSettings::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelIOSettings*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelIOSettings::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelIOSettings));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelIOSettings(manager, name), source);
}

void QelIOSettings::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    // The first object of the class builds the class template, which every later object would
    // share (labels, items): each object builds its own tree on its own page instead.
    if (!mTreeBuilt) BuildOptionTree();
    SetObjectFlags(kQelObjectFlagSystem, true);
    mImportMotion.mDirection = 0;
    mImportMotion.mSettings = this;
    mExportMotion.mDirection = 1;
    mExportMotion.mSettings = this;
    mLanguageIndex = 0;
}

void QelIOSettings::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    if (!first) BuildOptionTree();
}

void QelIOSettings::BuildOptionTree()
{
    QelProperty root = GetRootProperty();
    if (!root.IsValid()) return;
    mTreeBuilt = true;
    root.ModifyFlag(QelPropertyFlags(kQelIOOptionGroup | kQelIOOptionHidden), true);
    QelManager* manager = GetManager();
    if (!manager) return;
    manager->FillIOSettings(this, true);
    manager->FillIOSettings(this, false);
    manager->FillReaderOptions(this);
    manager->FillWriterOptions(this);
}

void QelIOSettings::Destruct(bool recursive)
{
    // Every record goes, also those of options destroyed meanwhile; the tree only forgets them.
    SettingsForEachInTree(GetRootProperty(), [](QelProperty p) {
        if (p.GetUserDataPtr()) p.SetUserDataPtr(nullptr);
    });
    for (int i = 0; i < mLabelRecords.GetCount(); ++i) QelDelete(mLabelRecords[i]);
    mLabelRecords.Clear();
    QelObject::Destruct(recursive);
}

// ---- Finding and adding ------------------------------------------------------------------------

QelProperty QelIOSettings::GetProperty(const char* path) const
{
    if (!path) return QelProperty();
    if (std::strcmp(path, kSettingsRootName) == 0) return GetRootProperty();
    if (std::strlen(path) > kSettingsRootPrefixLength && std::strncmp(path, "IOSRoot|", kSettingsRootPrefixLength) == 0)
        path += kSettingsRootPrefixLength;
    return GetRootProperty().FindHierarchical(path, true);
}

QelProperty QelIOSettings::GetProperty(const QelProperty& parent, const char* path) const
{
    return parent.FindHierarchical(path, true);
}

QelProperty QelIOSettings::AddChild(const QelProperty& parent, const char* name, const QelDataType& dataType,
                                    const char* label, int flags, bool visible, bool savable, bool enabled)
{
    bool found = false;
    QelProperty property = QelProperty::Create(parent, dataType, name, label, true, &found);
    if (!property.IsValid()) return property;
    if (flags) property.ModifyFlag(QelPropertyFlags(flags), true);
    property.ModifyFlag(QelPropertyFlags(kQelIOOptionHidden), !visible);
    property.ModifyFlag(QelPropertyFlags(kQelIOOptionNotSaved), !savable);
    property.ModifyFlag(QelPropertyFlags(kQelIOOptionDisabled), !enabled);
    if (!found || !GetLabelRecord(property)) AttachLabels(property);
    return property;
}

QelProperty QelIOSettings::AddRootGroup(const char* name, const QelDataType& dataType, const char* label)
{
    return AddChild(GetRootProperty(), name, dataType, label, kQelIOOptionGroup, true, true, true);
}

QelProperty QelIOSettings::AddGroup(const QelProperty& parent, const char* name, const QelDataType& dataType,
                                    const char* label, bool visible, bool savable, bool enabled)
{
    return AddChild(parent, name, dataType, label, kQelIOOptionGroup, visible, savable, enabled);
}

QelProperty QelIOSettings::AddOption(const QelProperty& parent, const char* name, const QelDataType& dataType,
                                     const char* label, const void* defaultValue, bool visible, bool savable,
                                     bool enabled)
{
    QelProperty option = AddChild(parent, name, dataType, label, 0, visible, savable, enabled);
    if (option.IsValid() && defaultValue) option.Set(defaultValue, dataType.GetType(), false);
    return option;
}

QelProperty QelIOSettings::AddOptionWithLimits(const QelProperty& parent, const char* name,
                                               const QelDataType& dataType, const char* label,
                                               const void* defaultValue, const double* minimum,
                                               const double* maximum, bool visible, bool savable, bool enabled)
{
    QelProperty option = AddOption(parent, name, dataType, label, defaultValue, visible, savable, enabled);
    if (option.IsValid() && minimum) option.SetMinLimit(*minimum);
    if (option.IsValid() && maximum) option.SetMaxLimit(*maximum);
    return option;
}

// ---- Typed access ------------------------------------------------------------------------------

bool QelIOSettings::GetBoolProp(const char* path, bool defaultValue) const
{
    return SettingsReadOption(GetProperty(path), kQelValueBool, defaultValue);
}

void QelIOSettings::SetBoolProp(const char* path, bool value)
{
    SettingsWriteOption(GetProperty(path), kQelValueBool, value);
}

int QelIOSettings::GetIntProp(const char* path, int defaultValue) const
{
    return SettingsReadOption(GetProperty(path), kQelValueInteger, defaultValue);
}

void QelIOSettings::SetIntProp(const char* path, int value)
{
    SettingsWriteOption(GetProperty(path), kQelValueInteger, value);
}

double QelIOSettings::GetDoubleProp(const char* path, double defaultValue) const
{
    return SettingsReadOption(GetProperty(path), kQelValueNumber, defaultValue);
}

void QelIOSettings::SetDoubleProp(const char* path, double value)
{
    SettingsWriteOption(GetProperty(path), kQelValueNumber, value);
}

QelTime QelIOSettings::GetTimeProp(const char* path, QelTime defaultValue) const
{
    return SettingsReadOption(GetProperty(path), kQelValueTime, defaultValue);
}

void QelIOSettings::SetTimeProp(const char* path, QelTime value)
{
    SettingsWriteOption(GetProperty(path), kQelValueTime, value);
}

QelString QelIOSettings::GetStringProp(const char* path, const QelString& defaultValue) const
{
    return SettingsReadOption(GetProperty(path), kQelValueString, defaultValue);
}

void QelIOSettings::SetStringProp(const char* path, const QelString& value)
{
    SettingsWriteOption(GetProperty(path), kQelValueString, value);
}

int QelIOSettings::GetEnumProp(const char* path, int defaultValue) const { return GetIntProp(path, defaultValue); }

void QelIOSettings::SetEnumProp(const char* path, int index) { SetIntProp(path, index); }

// ---- Enumerations ------------------------------------------------------------------------------

QelString QelIOSettings::GetEnumPropText(const char* path, const QelString& defaultValue) const
{
    const QelProperty option = GetProperty(path);
    const int index = SettingsReadOption(option, kQelValueInteger, -1);
    const char* text = index >= 0 ? option.GetEnumValue(index) : nullptr;
    return text ? QelString(text) : defaultValue;
}

int QelIOSettings::GetEnumIndex(const char* path, const char* text) const
{
    return FindEnumItem(GetProperty(path), text, false);
}

void QelIOSettings::SetEnumProp(const char* path, const char* text)
{
    QelProperty option = GetProperty(path);
    const int index = FindEnumItem(option, text, true);
    if (index >= 0) SettingsWriteOption(option, kQelValueInteger, index);
}

void QelIOSettings::RemoveEnumPropItem(const char* path, const char* text)
{
    QelProperty option = GetProperty(path);
    const int index = FindEnumItem(option, text, true);
    if (index < 0) return;
    const int selected = SettingsReadOption(option, kQelValueInteger, -1);
    option.RemoveEnumValue(index);
    if (selected == index) SettingsWriteOption(option, kQelValueInteger, 0);
}

void QelIOSettings::EmptyEnumProp(const char* path)
{
    QelProperty option = GetProperty(path);
    if (!option.IsValid()) return;
    for (int i = option.GetEnumCount() - 1; i >= 0; --i) option.RemoveEnumValue(i);
    SettingsWriteOption(option, kQelValueInteger, 0);
}

bool QelIOSettings::IsEnumItem(const QelProperty& option, const char* text)
{
    return FindEnumItem(option, text, true) >= 0;
}

int QelIOSettings::FindEnumItem(const QelProperty& option, const char* text, bool ignoreCase)
{
    if (!option.IsValid() || !text) return -1;
    for (int i = 0; i < option.GetEnumCount(); ++i) {
        const char* item = option.GetEnumValue(i);
        if (!item) continue;
        if (ignoreCase ? QelStringCompareNoCase(item, text) == 0 : std::strcmp(item, text) == 0) return i;
    }
    return -1;
}

// ---- Flags and labels --------------------------------------------------------------------------

bool QelIOSettings::SetFlag(const char* path, int flags, bool value)
{
    QelProperty option = GetProperty(path);
    if (!option.IsValid()) return false;
    option.ModifyFlag(QelPropertyFlags(flags), value);
    return true;
}

void QelIOSettings::SetVisible(const QelProperty& property, bool recursive, bool visible)
{
    if (!recursive) {
        QelProperty(property).ModifyFlag(QelPropertyFlags(kQelIOOptionHidden), !visible);
        return;
    }
    SettingsForEachInTree(property,
                          [visible](QelProperty p) { p.ModifyFlag(QelPropertyFlags(kQelIOOptionHidden), !visible); });
}

void QelIOSettings::AttachLabels(const QelProperty& property)
{
    DetachLabels(property);
    QelStringList* record = QelNew<QelStringList>();
    if (!record) return;
    if (mLabelRecords.Add(record) < 0) {
        QelDelete(record);
        return;
    }
    for (int i = 0; i < kQelIOLanguageCount; ++i) record->Add("");
    const QelString label = property.GetLabel(true);
    record->SetStringAt(0, label);
    QelProperty(property).SetUserDataPtr(record);
}

QelStringList* QelIOSettings::GetLabelRecord(const QelProperty& property)
{
    return static_cast<QelStringList*>(property.GetUserDataPtr());
}

void QelIOSettings::DetachLabels(const QelProperty& property)
{
    QelStringList* record = GetLabelRecord(property);
    if (!record) return;
    QelProperty(property).SetUserDataPtr(nullptr);
    // A record that is not one of ours stays its owner's.
    const int index = mLabelRecords.Find(record);
    if (index < 0) return;
    mLabelRecords.RemoveAt(index);
    QelDelete(record);
}

void QelIOSettings::DetachAllLabels(const QelProperty& property)
{
    SettingsForEachInTree(property, [this](const QelProperty& p) { DetachLabels(p); });
}

QelString QelIOSettings::GetLabel(const QelProperty& property) const
{
    const QelStringList* record = GetLabelRecord(property);
    if (!record) return property.GetLabel(true);
    const char* label = record->GetStringAt(mLanguageIndex);
    if (QelString::IsEmpty(label)) label = record->GetStringAt(0);
    return QelString(label);
}

void QelIOSettings::SetLabel(const QelProperty& property, const char* text)
{
    if (QelStringList* record = GetLabelRecord(property)) record->SetStringAt(0, text);
    QelProperty(property).SetLabel(QelString(text));
}

void QelIOSettings::SetLanguageIndex(int index)
{
    if (index >= 0 && index < kQelIOLanguageCount) mLanguageIndex = index;
}

const char* QelIOSettings::GetMergeModeDescription(int index)
{
    if (index < 0 || index >= int(std::size(kSettingsMergeModeDescriptions))) return nullptr;
    return kSettingsMergeModeDescriptions[index];
}

// ---- Motion options ----------------------------------------------------------------------------

const char* QelIOSettings::MotionOptionPath(int direction, bool frameRate)
{
    if (direction == 1)
        return frameRate ? "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate"
                         : "Export|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned";
    return frameRate ? "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate"
                     : "Import|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned";
}

void QelIOSettings::ResetMotionOptions(QelMotionBaseSettings& record, int direction)
{
    record.mDirection = direction;
    record.mSettings = this;
    const QelTimeMode mode = QelTime::GetGlobalTimeMode();
    record.mTimeMode = int(mode);
    SetDoubleProp(MotionOptionPath(direction, true), QelTime::GetFrameRate(mode));
    if (!GetBoolProp(MotionOptionPath(direction, false), true)) return;
    if (record.mAsfScene) {
        record.mAsfScene->Destroy();
        record.mAsfScene = nullptr;
    }
}

bool QelIOSettings::SetMotionFrameRate(QelMotionBaseSettings& record, int timeMode, double frameRate)
{
    double rate = frameRate;
    if (timeMode != 0) {
        record.mTimeMode = timeMode;
        rate = QelTime::GetFrameRate(QelTimeMode(timeMode));
    } else if (frameRate != 0.0) {
        record.mTimeMode = int(QelTime::ConvertFrameRateToTimeMode(frameRate, 0.001));
    } else {
        const QelTimeMode global = QelTime::GetGlobalTimeMode();
        record.mTimeMode = int(global);
        rate = QelTime::GetFrameRate(global);
    }
    QelProperty option = GetProperty(MotionOptionPath(record.mDirection, true));
    if (!option.IsValid()) return false;
    SettingsWriteOption(option, kQelValueNumber, rate);
    return true;
}

QelTime QelIOSettings::GetMotionFramePeriod(const QelMotionBaseSettings& record) const
{
    QelTime period;
    if (record.mTimeMode != 0) {
        period.SetTime(0, 0, 0, 1, 0, QelTimeMode(record.mTimeMode));
        return period;
    }
    // A rate of 0, a missing option or a broken value must not turn into a division by zero.
    const double rate = GetDoubleProp(MotionOptionPath(record.mDirection, true), 0.0);
    if (rate > 0.0 && std::isfinite(rate)) {
        period.SetSeconds(1.0 / rate);
        return period;
    }
    period.SetTime(0, 0, 0, 1, 0, QelTimeMode::Default);
    return period;
}

void QelIOSettings::SetMotionAsfScene(QelMotionBaseSettings& record, QelObject* scene, bool owned)
{
    record.mAsfScene = scene;
    SetBoolProp(MotionOptionPath(record.mDirection, false), owned);
}
