// QelProcessorXRefCopy: copies the files that an object's external-reference properties (data
// type "XRefUrl", one or more URLs joined by "|") name into one output folder, and rewrites each
// property to name the copies. URLs are resolved by the manager's QelXRefManager; a URL that does
// not resolve is reported to the missing-URL handler and keeps its normalised text.
// Copies are written only inside "OutputDirectory": a relative URL whose copy would land outside
// it (through "..") is refused, logged like a failed copy, and its text left as it was.
// QelProcessorXRefCopyUserLibrary narrows which properties are copied for objects that come from
// asset libraries.
#pragma once

#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/io/processors/QelProcessor.h"

class QelXRefManager;

// Told of every URL the copy could not resolve; the processor never owns it.
class QelMissingUrlHandler {
public:
    virtual ~QelMissingUrlHandler() = default;
    virtual void MissingUrl(const QelString& url, QelProperty& property) = 0;
};

// A rewritten property and the value it had before its first rewrite.
struct QelUpdatedProperty {
    QelProperty property;
    QelString previousValue;
};
// Ordered by the property's hierarchical name, byte-wise.
struct QelUpdatedPropertyLess {
    bool operator()(const QelUpdatedProperty& a, const QelUpdatedProperty& b) const;
};
using QelUpdatedPropertySet = QelRedBlackTree<QelUpdatedProperty, void, QelUpdatedPropertyLess>;
// Per object, ordered by address.
using QelUpdatedPropertyMap = QelRedBlackTree<QelObject*, QelUpdatedPropertySet>;

class QelProcessorXRefCopy : public QelProcessor {
public:
    static QelClassId ClassId;

    static QelProcessorXRefCopy* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelProcessorXRefCopy* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    // Creates "OutputDirectory" with its parents; true when it exists afterwards.
    bool BeginCollection(QelObject* collection) override;
    bool EndCollection(QelObject* collection) override;
    // Every property of the object, nested ones included, that IsPropertyToCopy accepts is
    // processed. Always true.
    bool DoProcessObject(QelObject* object) override;
    // An "XRefUrl" property with a non-empty value.
    virtual bool IsPropertyToCopy(QelObject* object, const QelProperty& property);

    void SetMissingUrlHandler(QelMissingUrlHandler* handler) { mMissingUrlHandler = handler; }
    QelMissingUrlHandler* GetMissingUrlHandler() const { return mMissingUrlHandler; }
    // Built while "TrackUpdatedProperties" is true; kept until the processor goes.
    const QelUpdatedPropertyMap& GetUpdatedProperties() const { return mUpdatedProperties; }
    // Writes every recorded previous value back (stored only where it differs); the record stays.
    void RevertUpdatedProperties();

    // Settings.
    QelProperty OutputDirectory;        // "ZString": the folder that receives the copies
    QelProperty UpdateProperties;       // "Bool", true: rewrite each property to name the copies
    QelProperty TrackUpdatedProperties; // "Bool", false: remember each rewritten property's old value
    QelProperty ForceCopy;              // "Bool", true: copy even over a copy that looks the same
    QelProperty CopyFileTimes;          // "Bool", true: give each copy its source's modification time

protected:
    QelProcessorXRefCopy(QelManager* manager, const char* name) : QelProcessor(manager, name) {}
    ~QelProcessorXRefCopy() override = default;

    // The resolver of the processor's manager; an empty one without a manager.
    const QelXRefManager& Resolver() const;

private:
    void ProcessProperty(QelProperty& property);
    // Copies the resolved file to the copy's name below the output folder unless a copy that
    // looks the same is there and copying is not forced; a failure is logged.
    void CopyOne(const QelProperty& property, const QelString& source, const QelString& copyName);
    void LogCopyFailure(const QelProperty& property, const QelString& source, const QelString& destination);

    QelMissingUrlHandler* mMissingUrlHandler = nullptr;
    QelUpdatedPropertyMap mUpdatedProperties;
};

class QelProcessorXRefCopyUserLibrary : public QelProcessorXRefCopy {
public:
    static QelClassId ClassId;

    static QelProcessorXRefCopyUserLibrary* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelProcessorXRefCopyUserLibrary* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    // Beyond the base test: every reference with "CopyAllAssets"; an absolute one only with
    // "CopyAbsoluteUrlAssets"; a relative one found in the object's own document folders, or, with
    // "CopyExternalAssets", any relative one that no system library supplies. The property's first
    // URL decides.
    bool IsPropertyToCopy(QelObject* object, const QelProperty& property) override;

    QelProperty CopyAllAssets;         // "Bool", false
    QelProperty CopyExternalAssets;    // "Bool", true
    QelProperty CopyAbsoluteUrlAssets; // "Bool", false

protected:
    QelProcessorXRefCopyUserLibrary(QelManager* manager, const char* name) : QelProcessorXRefCopy(manager, name) {}
    ~QelProcessorXRefCopyUserLibrary() override = default;
};
