#include "sdk/shading/QelBindingTable.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <cstdlib>
#include <cstring>
#include <new>

QelClassId QelBindingTableBase::ClassId;
QelClassId QelBindingTable::ClassId;

namespace {

// Handed out instead of a table entry when there is none to give (no memory, bad index), so a
// caller's write never lands outside the table.
QelBindingTableEntry& BindingScratchEntry()
{
    static QelBindingTableEntry scratch;
    scratch = QelBindingTableEntry();
    return scratch;
}

bool BindingIsDigit(char c) { return c >= '0' && c <= '9'; }

struct BindingTableRow {
    const char* name;
    QelStandardDataType dataType;
    const char* value;
    QelProperty QelBindingTable::*member;
};

// Creation order.
constexpr BindingTableRow kBindingTableProperties[] = {
    {QelBindingTable::kTargetName, kQelDataTypeZString, "", &QelBindingTable::TargetName},
    {QelBindingTable::kTargetType, kQelDataTypeZString, "", &QelBindingTable::TargetType},
    {QelBindingTable::kCodeAbsoluteURL, kQelDataTypeXRefUrl, "", &QelBindingTable::CodeAbsoluteURL},
    {QelBindingTable::kCodeRelativeURL, kQelDataTypeXRefUrl, "", &QelBindingTable::CodeRelativeURL},
    {QelBindingTable::kCodeTAG, kQelDataTypeZString, "shader", &QelBindingTable::CodeTAG},
    {QelBindingTable::kDescAbsoluteURL, kQelDataTypeXRefUrl, "", &QelBindingTable::DescAbsoluteURL},
    {QelBindingTable::kDescRelativeURL, kQelDataTypeXRefUrl, "", &QelBindingTable::DescRelativeURL},
    {QelBindingTable::kDescTAG, kQelDataTypeZString, "shader", &QelBindingTable::DescTAG},
};

} // namespace

// -------------------------------------------------------------------------------------------------
// Entry sides

QelEntrySide::QelEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType)
    : mSourceSide(sourceSide), mEntry(entry)
{
    ApplyType(setType);
}

void QelEntrySide::ApplyType(bool setType)
{
    // Runs again in each kind's constructor, where GetTypeName names that kind.
    if (setType && mEntry && std::strcmp(mEntry->GetEntryType(mSourceSide), GetTypeName()) != 0) SetType();
}

bool QelEntrySide::IsValid() const
{
    return mEntry && std::strcmp(mEntry->GetEntryType(mSourceSide), GetTypeName()) == 0;
}

bool QelEntrySide::SetType()
{
    if (!mEntry) return false;
    mEntry->SetEntryType(GetTypeName(), mSourceSide);
    return true;
}

const char* QelEntrySide::SideText() const
{
    if (!mEntry) return "";
    return mSourceSide ? mEntry->GetSource() : mEntry->GetDestination();
}

void QelEntrySide::SetSideText(const char* text)
{
    if (!mEntry) return;
    if (mSourceSide)
        mEntry->SetSource(text);
    else
        mEntry->SetDestination(text);
}

const char* QelEntrySide::GetName() const { return IsValid() ? SideText() : ""; }

void QelEntrySide::SetName(const char* name)
{
    if (IsValid()) SetSideText(name);
}

QelPropertyEntrySide::QelPropertyEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType)
    : QelEntrySide(entry, sourceSide)
{
    ApplyType(setType);
}

QelSemanticEntrySide::QelSemanticEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType)
    : QelEntrySide(entry, sourceSide)
{
    ApplyType(setType);
}

QelString QelSemanticEntrySide::GetSemantic(bool keepIndex) const
{
    const QelString text(SideText());
    if (keepIndex) return text;
    size_t end = text.Length();
    while (end > 0 && BindingIsDigit(text.Buffer()[end - 1])) --end;
    // A short stem such as the "X" of "X1" is part of the name, not a semantic with an index.
    if (end == text.Length() || end < 2) return text;
    return text.Left(end);
}

int QelSemanticEntrySide::GetIndex() const
{
    QelString text(SideText());
    const QelString cut = GetSemantic(false);
    if (!cut.IsEmpty()) text.FindAndReplace(cut.Buffer(), "");
    return std::atoi(text.Buffer());
}

QelOperatorEntrySide::QelOperatorEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType)
    : QelEntrySide(entry, sourceSide)
{
    ApplyType(setType);
}

QelBindingsEntrySide::QelBindingsEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType)
    : QelEntrySide(entry, sourceSide)
{
    ApplyType(setType);
}

QelConstantEntrySide::QelConstantEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType)
    : QelEntrySide(entry, sourceSide)
{
    ApplyType(setType);
}

// -------------------------------------------------------------------------------------------------
// QelBindingTableBase

QelBindingTableBase::QelBindingTableBase(QelManager* manager, const char* name) : QelObject(manager, name) {}

QelBindingTableBase::~QelBindingTableBase()
{
    DestroyEntries();
    QelFree(mEntries);
    mEntries = nullptr;
    mCapacity = 0;
}

QelBindingTableBase* QelBindingTableBase::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelBindingTableBase*>(manager->CreateObject(ClassId, name)) : nullptr;
}

void QelBindingTableBase::DestroyEntries()
{
    for (uint64_t i = 0; i < mCount; ++i) mEntries[i].~QelBindingTableEntry();
    mCount = 0;
}

bool QelBindingTableBase::Reserve(uint64_t count)
{
    if (count <= mCapacity) return true;
    uint64_t capacity = mCapacity + mCapacity / 2;
    if (capacity < count) capacity = count;
    if (capacity > UINT64_MAX / mElementSize) return false;
    void* block = QelMalloc(size_t(capacity * mElementSize));
    if (!block) return false;
    QelBindingTableEntry* entries = static_cast<QelBindingTableEntry*>(block);
    for (uint64_t i = 0; i < mCount; ++i) {
        new (entries + i) QelBindingTableEntry(mEntries[i]);
        mEntries[i].~QelBindingTableEntry();
    }
    QelFree(mEntries);
    mEntries = entries;
    mCapacity = capacity;
    return true;
}

QelBindingTableEntry& QelBindingTableBase::AddNewEntry()
{
    if (!Reserve(mCount + 1)) return BindingScratchEntry();
    QelBindingTableEntry* entry = new (mEntries + mCount) QelBindingTableEntry();
    ++mCount;
    entry->SetEntryType(kQelUnknownEntry, true);
    entry->SetEntryType(kQelUnknownEntry, false);
    return *entry;
}

QelBindingTableEntry& QelBindingTableBase::GetEntry(uint64_t index)
{
    return index < mCount ? mEntries[index] : BindingScratchEntry();
}

const QelBindingTableEntry& QelBindingTableBase::GetEntry(uint64_t index) const
{
    return index < mCount ? mEntries[index] : BindingScratchEntry();
}

QelBindingTableEntry* QelBindingTableBase::FindEntryBySource(const char* text) const
{
    if (!text) return nullptr;
    for (uint64_t i = 0; i < mCount; ++i)
        if (std::strcmp(mEntries[i].GetSource(), text) == 0) return mEntries + i;
    return nullptr;
}

QelBindingTableEntry* QelBindingTableBase::FindEntryByDestination(const char* text) const
{
    if (!text) return nullptr;
    for (uint64_t i = 0; i < mCount; ++i)
        if (std::strcmp(mEntries[i].GetDestination(), text) == 0) return mEntries + i;
    return nullptr;
}

QelObject& QelBindingTableBase::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const QelBindingTableBase& table = static_cast<const QelBindingTableBase&>(other);
    DestroyEntries();
    if (!Reserve(table.mCount)) return *this;
    for (uint64_t i = 0; i < table.mCount; ++i) {
        QelBindingTableEntry* entry = new (mEntries + i) QelBindingTableEntry(table.mEntries[i]);
        entry->SetUserData(nullptr);
        mCount = i + 1;
    }
    return *this;
}

// -------------------------------------------------------------------------------------------------
// QelBindingTable

QelBindingTable::QelBindingTable(QelManager* manager, const char* name) : QelBindingTableBase(manager, name) {}
QelBindingTable::~QelBindingTable() = default;

QelBindingTable* QelBindingTable::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelBindingTable*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelBindingTable* QelBindingTable::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelBindingTable*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelBindingTable::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelBindingTable));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelBindingTable(manager, name), source);
}

void QelBindingTable::ConstructProperties(bool first)
{
    QelBindingTableBase::ConstructProperties(first);
    for (const BindingTableRow& row : kBindingTableProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(row.dataType), row.name, "", true, &found);
        if (first || !found) {
            const QelString value(row.value);
            property.Set(&value, kQelValueString, false);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        this->*row.member = property;
    }
}
