// The manager's external-reference resolver: named folders that relative file names and URLs are
// resolved against. Each entry is a QelMalloc record of three texts: the name, a second text
// (empty when added by name and path alone) and the normalised folder path. The resolver owns its
// entries; adding, removing and resolving are the import/export framework's operations.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

struct QelXRefEntry {
    QelString name;
    QelString text;
    QelString path;
};

// Names of the framework's standard entries.
inline constexpr const char* kQelXRefTemporaryFileProject = "TemporaryFileProject";
inline constexpr const char* kQelXRefConfigurationProject = "ConfigurationProject";
inline constexpr const char* kQelXRefLocalizationProject = "LocalizationProject";
inline constexpr const char* kQelXRefEmbeddedFileProject = "EmbeddedFileProject";

class QelXRefManager {
public:
    QelXRefManager() = default;
    QelXRefManager(const QelXRefManager&) = delete;
    QelXRefManager& operator=(const QelXRefManager&) = delete;
    // Frees every entry (its texts, then the record) and the list.
    virtual ~QelXRefManager();

    // The entry records, in the order the framework keeps them; records come from QelNew.
    QelArray<QelXRefEntry*>& GetEntries() { return mEntries; }
    const QelArray<QelXRefEntry*>& GetEntries() const { return mEntries; }

private:
    QelArray<QelXRefEntry*> mEntries;
};
