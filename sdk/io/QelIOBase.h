// QelIOBase: the object class the importer and the exporter derive from. It carries the outcome of
// the last operation in a status and the name of the file worked on, turns a file name into a
// reader or writer id through the manager's registry, and keeps the IO settings of both: settings
// a caller gives stay the caller's, settings the object made itself are its own.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelStatus.h"

class QelIOSettings;

class QelIOBase : public QelObject {
public:
    static QelClassId ClassId;

    static QelIOBase* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelIOBase* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // The object's Construct; a file operation object is never written to files.
    void Construct(const QelObject* source) override;
    // Stores the file name and clears the status; the base ignores format and settings.
    virtual bool Initialize(const char* fileName, int fileFormat = -1, QelIOSettings* settings = nullptr);
    virtual QelString GetFileName() const { return mFileName; }

    // The reader (writer) claiming the name's extension, else the registry's native one.
    int DetectReaderFileFormat(const char* fileName) const;
    int DetectWriterFileFormat(const char* fileName) const;

    QelStatus& GetStatus() { return mStatus; }
    const QelStatus& GetStatus() const { return mStatus; }
    QelIOSettings* GetIOSettings() const { return mIOSettings; }

protected:
    QelIOBase(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelIOBase() override = default;

    // Given settings replace the current ones (destroyed when owned) and stay the caller's. Null
    // forgets borrowed settings; owned ones are destroyed with noDefault, else kept. Without
    // noDefault an object left without settings makes its own "IOSRoot".
    void ChooseIOSettings(QelIOSettings* settings, bool noDefault);
    // Destroys owned settings; either way none are left.
    void ReleaseIOSettings();

    QelStatus mStatus;
    QelString mFileName;
    QelIOSettings* mIOSettings = nullptr;
    bool mSettingsAreExternal = true;
};
