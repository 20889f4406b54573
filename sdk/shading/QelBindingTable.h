// Binding tables: lists of entries that say where a shader parameter (or a binding-operator
// argument) takes its value from. Each entry has two typed sides (source, destination); a side's
// type tag says how its text is read (a property path, a semantic, an operator, another table or
// a constant). Entry sides are small views over one side of one entry.
// QelBindingTableBase owns its entries in one QelMalloc block; entries' user pointers are never
// owned. QelBindingTable adds the target and the shader description / code locations.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/object/QelObject.h"

#include <cstdint>

// Side type tags, compared byte-wise.
inline constexpr const char* kQelUnknownEntry = "QelUnknownEntry";
inline constexpr const char* kQelPropertyEntry = "QelPropertyEntry";
inline constexpr const char* kQelSemanticEntry = "QelSemanticEntry";
inline constexpr const char* kQelOperatorEntry = "QelOperatorEntry";
inline constexpr const char* kQelBindingsEntry = "QelBindingsEntry";
inline constexpr const char* kQelConstantEntry = "QelConstantEntry";

class QelBindingTableEntry {
public:
    QelBindingTableEntry() = default;
    QelBindingTableEntry(const QelBindingTableEntry& other) = default;
    QelBindingTableEntry& operator=(const QelBindingTableEntry& other) = default;

    void SetSource(const char* source) { mSource = source; }
    const char* GetSource() const { return mSource.Buffer(); }
    void SetDestination(const char* destination) { mDestination = destination; }
    const char* GetDestination() const { return mDestination.Buffer(); }
    void SetEntryType(const char* type, bool asSource) { (asSource ? mSourceType : mDestinationType) = type; }
    const char* GetEntryType(bool asSource) const
    {
        return asSource ? mSourceType.Buffer() : mDestinationType.Buffer();
    }
    void SetUserData(void* data) { mUserData = data; }
    void* GetUserData() const { return mUserData; }

private:
    QelString mSource;
    QelString mDestination;
    QelString mSourceType;
    QelString mDestinationType;
    void* mUserData = nullptr;
};

// A view of one side of one entry (not owned); the kind is given by GetTypeName.
class QelEntrySide {
public:
    QelEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType = false);
    virtual ~QelEntrySide() = default;
    // The entry exists and the side's type is this kind's tag.
    virtual bool IsValid() const;
    // Writes this kind's tag into the side's type; false without entry.
    virtual bool SetType();
    virtual const char* GetTypeName() const { return kQelUnknownEntry; }

    // The side's text when valid, else "".
    const char* GetName() const;
    // Written only when valid.
    void SetName(const char* name);

    QelBindingTableEntry* GetEntry() const { return mEntry; }
    bool IsSourceSide() const { return mSourceSide; }

protected:
    // The construction step of every kind: retags the side when asked and not already this kind.
    void ApplyType(bool setType);
    const char* SideText() const;
    void SetSideText(const char* text);

private:
    bool mSourceSide;
    QelBindingTableEntry* mEntry;
};

class QelPropertyEntrySide : public QelEntrySide {
public:
    QelPropertyEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType = false);
    ~QelPropertyEntrySide() override = default;
    const char* GetTypeName() const override { return kQelPropertyEntry; }
};

class QelSemanticEntrySide : public QelEntrySide {
public:
    QelSemanticEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType = false);
    ~QelSemanticEntrySide() override = default;
    const char* GetTypeName() const override { return kQelSemanticEntry; }

    // The whole text (semantic and index).
    QelString GetName() const { return GetSemantic(true); }
    // Written whatever the side's type.
    void SetName(const char* name) { SetSideText(name); }
    // Without keepIndex, trailing decimal digits are cut when at least two characters precede
    // them: "TEXCOORD12" gives "TEXCOORD"; "X1" and "12" come back whole.
    QelString GetSemantic(bool keepIndex = false) const;
    // The digits GetSemantic cuts, as a number; 0 when nothing is cut.
    int GetIndex() const;
};

class QelOperatorEntrySide : public QelEntrySide {
public:
    QelOperatorEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType = false);
    ~QelOperatorEntrySide() override = default;
    const char* GetTypeName() const override { return kQelOperatorEntry; }
};

class QelBindingsEntrySide : public QelEntrySide {
public:
    QelBindingsEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType = false);
    ~QelBindingsEntrySide() override = default;
    const char* GetTypeName() const override { return kQelBindingsEntry; }
};

class QelConstantEntrySide : public QelEntrySide {
public:
    QelConstantEntrySide(QelBindingTableEntry* entry, bool sourceSide, bool setType = false);
    ~QelConstantEntrySide() override = default;
    const char* GetTypeName() const override { return kQelConstantEntry; }
};

// Abstract: it has no allocate function, so it cannot be created by class id.
class QelBindingTableBase : public QelObject {
public:
    static QelClassId ClassId;

    // Asks the manager for the base class, which yields no object.
    static QelBindingTableBase* Create(QelManager* manager, const char* name);

    QelClassId GetClassId() const override { return ClassId; }
    // From another object of exactly this class: names and values, then the entries replaced by
    // copies with cleared user pointers.
    QelObject& Copy(const QelObject& other) override;

    // Appends a default entry tagged "QelUnknownEntry" on both sides. The reference is valid until
    // the next append. When memory runs out the entry is a scratch one outside the table.
    QelBindingTableEntry& AddNewEntry();
    uint64_t GetEntryCount() const { return mCount; }
    // An index at or above the count gives a scratch entry outside the table.
    QelBindingTableEntry& GetEntry(uint64_t index);
    const QelBindingTableEntry& GetEntry(uint64_t index) const;
    // The first entry whose source / destination equals the text; null when none.
    QelBindingTableEntry* FindEntryBySource(const char* text) const;
    QelBindingTableEntry* FindEntryByDestination(const char* text) const;

protected:
    QelBindingTableBase(QelManager* manager, const char* name);
    ~QelBindingTableBase() override;

private:
    bool Reserve(uint64_t count);
    void DestroyEntries();

    QelBindingTableEntry* mEntries = nullptr;
    uint64_t mCapacity = 0;
    uint64_t mCount = 0;
    uint64_t mElementSize = sizeof(QelBindingTableEntry);
};

class QelBindingTable : public QelBindingTableBase {
public:
    static QelClassId ClassId;

    static constexpr const char* kTargetName = "TargetName";
    static constexpr const char* kTargetType = "TargetType";
    static constexpr const char* kDescRelativeURL = "DescRelativeURL";
    static constexpr const char* kDescAbsoluteURL = "DescAbsoluteURL";
    static constexpr const char* kDescTAG = "DescTAG";
    static constexpr const char* kCodeRelativeURL = "CodeRelativeURL";
    static constexpr const char* kCodeAbsoluteURL = "CodeAbsoluteURL";
    static constexpr const char* kCodeTAG = "CodeTAG";

    static QelBindingTable* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelBindingTable* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;

    QelProperty TargetName;
    QelProperty TargetType;
    QelProperty DescRelativeURL;
    QelProperty DescAbsoluteURL;
    QelProperty DescTAG;
    QelProperty CodeRelativeURL;
    QelProperty CodeAbsoluteURL;
    QelProperty CodeTAG;

protected:
    QelBindingTable(QelManager* manager, const char* name);
    ~QelBindingTable() override;
};
