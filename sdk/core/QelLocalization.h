// QelLocalization: a catalog of translation tables for one family of XLIFF files, named
// <name>-<language>.<extension> (extension "xlf") in one folder. The catalog learns the available
// languages by scanning its folder once, loads a language's table when it is first asked for and
// keeps one table as current ("en" unless another is chosen). Language codes compare without
// regard to case. Every operation takes the catalog's re-entrant lock, so one catalog may be
// shared by threads; the tables it hands out stay owned by it until Reset or destruction.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelStringTable.h"

class QelLocalization
{
public:
    QelLocalization();
    ~QelLocalization();
    QelLocalization(const QelLocalization&) = delete;
    QelLocalization& operator=(const QelLocalization&) = delete;

    // Folder of the files; empty means the current folder. Null or empty is ignored when set.
    QelString GetFolder() const;
    void SetFolder(const char* folder);
    // Catalog name; empty at construction. Null or empty is ignored when set.
    QelString GetName() const;
    void SetName(const char* name);
    // The normalised path of the language's file.
    QelString GetFilePath(const char* language) const;

    // The languages found in the folder (and those loaded since), in case-insensitive order.
    int GetLanguageCount();
    // Empty for an index out of range.
    QelString GetLanguage(int index);

    // The language's table, loaded on first request; null when its file cannot be read.
    QelStringTable* GetTable(const char* language);
    // The current table; may be null.
    QelStringTable* GetCurrentTable();
    // Makes the language's table current; false (current unchanged) when it cannot be loaded.
    bool SetLanguage(const char* language);

    // Destroys every loaded table and forgets languages and current table; the next operation
    // scans the folder again.
    void Reset();

private:
    struct Record;
    Record* mRecord = nullptr;
};
