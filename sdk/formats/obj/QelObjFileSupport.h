// What the OBJ reader and writer share around their files: opening one text file by path (and
// remembering the path), closing it, the status texts of a failure, and the details they add to
// the manager's "Reading or writing file." notification.
#pragma once

#include "sdk/core/QelString.h"

class QelDocument;
class QelFile;
class QelManager;
class QelScene;
class QelStatus;

namespace QelObjFileSupport {

// Mode 1 reads, 3 writes (the folder and its parents are made first). True with the path kept;
// false with status 1 "File not opened".
bool Open(QelFile* file, const char* path, int mode, QelString& openPath, QelStatus* status);
// Written files replace their target only once whole: the file is opened on a new temporary file
// in the target's folder (made first with its parents), the target left as it is until Commit.
// False, with status 1 "File not opened" when a status is given, when the folder takes no new file
// or the target is a folder or read-only.
bool OpenReplacing(QelFile* file, const char* path, QelString& openPath, QelString& temporary, QelStatus* status);
// Closes the file and renames the temporary over the target, which keeps its permissions (a new
// file gets the default ones). False, the temporary removed and the target untouched, when the
// close (the last buffered bytes) or the rename fails.
bool Commit(QelFile* file, QelString& temporary, const char* target);
// Closes the file and removes the temporary; nothing when none is pending.
void Discard(QelFile* file, QelString& temporary);
void Close(QelFile* file, QelString& openPath);
// The scene a read or write goes to: null, with its status text, for a null document ("Invalid
// document handle"), one that is no scene ("Document not supported") or a file not open ("File not
// opened").
QelScene* SceneOf(QelDocument* document, bool fileOpen, QelStatus* status);
// Status code 1 with the text (nothing without a status).
void SetFailure(QelStatus* status, const char* text);
// A detail of entry 7 of the manager's notifications, when it has them.
void Notify(QelManager* manager, const QelString& text);

} // namespace QelObjFileSupport
