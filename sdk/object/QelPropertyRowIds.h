// QelPropertyRowIds: where a class's table of declared properties sits on its class templates, so
// that an object made from a known template takes each property by its id (checked against the
// pooled name and the root parent) instead of looking its name up; other objects (the first of a
// class, copies made from a source object) look names up as before.
// A class template is only made by the first object of its class, whose declaration records the
// ids; so a template page found here is the one its ids were taken from. A few templates are kept
// per table, as a table may be declared by several classes (a base class's rows by each subclass).
// Kept per thread: managers on other threads build their own templates.
#pragma once

#include "sdk/object/QelDataType.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyPage.h"
#include "sdk/object/QelStringList.h"

#include <cstring>

template <int Rows> class QelPropertyRowIds {
public:
    static constexpr int kTemplates = 4;

    // Starts the declaration of the table on the object; first as ConstructProperties was given it.
    void Begin(QelObject* object, bool first)
    {
        mPage = object ? object->GetRootProperty().GetHandle().GetPage() : nullptr;
        const QelPropertyPage* classPage = mPage ? mPage->GetParent() : nullptr;
        mFresh = mPage && mPage->GetOwnEntryCount() == 0;
        mKnown = nullptr;
        mRecording = nullptr;
        mInherited = nullptr;
        if (!classPage || classPage->GetOwner()) return;
        for (Slot& slot : mSlots)
            if (slot.classPage == classPage) {
                if (!first) {
                    mKnown = &slot;
                    return;
                }
                slot.classPage = nullptr;
            }
        if (!first) return;
        mRecording = &mSlots[mNext];
        mNext = (mNext + 1) % kTemplates;
        mRecording->classPage = nullptr;
        for (const QelPropertyEntry*& entry : mRecording->entries) entry = nullptr;
        mRecordingPage = classPage;
    }

    // The row's property: by id on a known template, else found or made by name (found tells
    // whether it existed). The data type is looked up only for the name lookup.
    QelProperty Declare(int row, QelObject* object, QelStandardDataType dataType, const char* name, bool& found)
    {
        found = false;
        mInherited = nullptr;
        QelProperty property;
        if (mKnown) {
            const int id = mKnown->ids[row];
            // A fresh object holds no entries: a lookup would end at the template's entry seen last
            // time, which is checked in place while it still holds the row's property.
            const QelPropertyEntry* seen = mFresh ? mKnown->entries[row] : nullptr;
            if (seen && seen->id == id && seen->parentId == 0 && seen->definition &&
                seen->definition->name == mKnown->names[row]) {
                found = true;
                mInherited = seen;
                return QelProperty(QelPropertyHandle(mPage, id));
            }
            QelPropertyPage* holder = nullptr;
            const QelPropertyEntry* entry = mPage->FindEntry(id, &holder);
            // A fresh object holds no entry of its own: the template's entry holds the definition.
            const QelPropertyInfo* definition =
                entry && entry->definition ? entry->definition : entry ? mPage->FindDefinition(id) : nullptr;
            if (entry && entry->parentId == 0 && definition && definition->name == mKnown->names[row]) {
                found = true;
                if (holder != mPage) mInherited = entry;
                if (mFresh && holder == mPage->GetParent() && entry->definition) mKnown->entries[row] = entry;
                return QelProperty(QelPropertyHandle(mPage, id));
            }
        }
        property = QelProperty::Create(object, QelGetStandardDataType(dataType), name, "", true, &found);
        if (mRecording) {
            const int id = property.GetHandle().GetId();
            const QelPropertyInfo* definition = mPage->FindDefinition(id);
            mRecording->ids[row] = id;
            mRecording->names[row] = definition ? definition->name : nullptr;
        }
        return property;
    }

    // Flags the property that the last Declare gave as declared. One taken by id with no entry of
    // its own inherits the flag from its template, where setting it again would store nothing.
    void MarkDeclared(QelProperty& property) const
    {
        constexpr uint32_t declared = kQelPropertyFlagDeclared;
        if (mInherited && (mInherited->flags.mask & declared) && (mInherited->flags.values & declared)) return;
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
    }

    // Gives the property that the last Declare gave the row's enum texts. A template that lists them
    // already, in the row's order, would refuse each: they are not searched for in its list again.
    void AddEnumTexts(QelProperty& property, const char* const* texts, int count) const
    {
        if (count <= 0) return;
        const QelStringList* list =
            mInherited && mInherited->definition && mInherited->definition->GetValueType() == kQelValueEnum
                ? mInherited->definition->enumList
                : nullptr;
        bool listed = list && list->GetCount() >= count;
        for (int i = 0; listed && i < count; ++i) {
            const char* held = list->GetStringAt(i);
            listed = held && texts[i] && std::strcmp(held, texts[i]) == 0;
        }
        if (listed) return;
        for (int i = 0; i < count; ++i) property.AddEnumValue(texts[i]);
    }

    // Ends the declaration: the ids recorded for a new template become known.
    void End()
    {
        if (mRecording) mRecording->classPage = mRecordingPage;
        mRecording = nullptr;
        mKnown = nullptr;
        mInherited = nullptr;
        mPage = nullptr;
    }

private:
    struct Slot {
        const QelPropertyPage* classPage = nullptr;
        int ids[Rows] = {};
        const QelString* names[Rows] = {};
        // The template's entry of each row, once a fresh object found it there; entries stay in
        // place until their page goes.
        const QelPropertyEntry* entries[Rows] = {};
    };
    Slot mSlots[kTemplates];
    int mNext = 0;
    QelPropertyPage* mPage = nullptr;
    Slot* mKnown = nullptr;
    Slot* mRecording = nullptr;
    bool mFresh = false;
    const QelPropertyPage* mRecordingPage = nullptr;
    const QelPropertyEntry* mInherited = nullptr; // the template's entry behind the last row taken by id
};
