// QelFolderEnumerator: walks the entries of one folder, one search at a time, in the order the
// system returns them. "." and ".." come back like any other entry; callers skip them.
// Open takes a folder, or a folder followed by a name pattern, recognised by its "*"; in a
// pattern "?" matches one byte, and "*" and "*.*" match every name. The enumerator's state lives in one record from QelMalloc.
#pragma once

#include "sdk/core/QelString.h"

class QelFolderEnumerator {
public:
    QelFolderEnumerator();
    ~QelFolderEnumerator();
    QelFolderEnumerator(const QelFolderEnumerator&) = delete;
    QelFolderEnumerator& operator=(const QelFolderEnumerator&) = delete;

    // Starts a search and makes its first matching entry current; true when one was found.
    // A search still open is closed first.
    bool Open(const char* folder);
    // Moves to the next matching entry; false at the end or on error.
    bool Next();
    bool IsOpen() const;
    // True when the current entry is a folder (a symbolic link never is).
    bool IsFolder() const;
    QelString GetEntryName() const;
    // The current name's text after its last dot, or empty; valid until the next call.
    const char* GetEntryExtension();
    void Close();

private:
    struct Record;
    Record* mRecord;
};
