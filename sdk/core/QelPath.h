// QelPathUtils: the SDK's path functions (split, join, normalise, absolute and relative forms) and
// the folder operations built on them. Paths are UTF-8. "/" and "\" are both separators on input;
// every path this code builds uses "/".
// Kinds of path: a leading "X:" (ASCII letter and colon) is a drive path; two leading separators
// make a network path ("//server/share"); one leading separator makes a rooted path. All three are
// absolute; anything else is relative. Drive and network prefixes are kept as text. There is no
// fixed limit on path length. Nothing here keeps state except the process-wide temporary folder.
#pragma once

#include "sdk/core/QelString.h"

template <typename T> class QelArray;

namespace QelPathUtils {

// The variable's value; empty when the name is null or the variable is not set.
QelString GetEnvironmentVariable(const char* name);

// Folder of the running program's file, ending in "/".
QelString GetApplicationFolder();

// A non-empty path is stored as the SDK's temporary folder; null or empty clears the setting.
// Unlocked: set it once before other threads use it.
void SetTemporaryFolder(const char* path);
// The stored temporary folder, else the system's ($TMPDIR or /tmp) with a trailing "/".
QelString GetTemporaryFolder();
// Creates a new empty file in the folder (the temporary folder when null or empty) whose name
// begins with the prefix, and returns its path; empty when it cannot be created. The name is
// made and the file created in one step (mkstemp), so no other process can take it in between.
QelString GetTemporaryFileName(const char* folder, const char* prefix);
// Creates a new empty folder (mode 0700) in the folder (the temporary folder when null or empty)
// whose name begins with the prefix, and returns its path; empty when it cannot be created. The
// name is made and the folder created in one step (mkdtemp).
QelString CreateTemporaryFolder(const char* folder, const char* prefix);

// The process's current folder, absolute, with no trailing separator added.
QelString GetCurrentFolder();
// Makes the folder current; failure is not reported.
void SetCurrentFolder(const char* path);

// True for a non-null path that is not absolute (see the kinds above).
bool IsRelative(const char* path);
// A relative path is appended to the root (with a "/" unless the root is empty or already ends
// in a separator); an absolute path stands alone. Optionally normalised.
QelString Join(const char* root, const char* path, bool normalize);
// The folder with a "/" appended unless it is empty or already ends in a separator.
QelString WithTrailingSeparator(const char* folder);
// Text before the last separator; "/" for a path whose only separator is the leading one;
// empty when there is no separator.
QelString GetFolderName(const char* path);
// Text after the last separator (the whole path when there is none); without the extension the
// result is cut at its own last dot.
QelString GetFileName(const char* path, bool withExtension = true);
// Text after the last dot when that dot follows every separator; else empty. No dot included.
QelString GetExtensionName(const char* path);
// Removes the extension (from its dot) and appends the text unchanged: the caller passes the dot.
QelString ChangeExtension(const char* path, const char* extension);
// Drops "." parts and empty parts, resolves ".." against earlier parts, keeps the prefix of an
// absolute path and joins with "/"; never ends in a separator except a bare root ("/", "//",
// "C:/"). An absolute path that climbs above its root, and a relative path with no parts left,
// give the empty string. Never touches the file system.
QelString Normalize(const char* path);
// A relative path is put behind the current folder; the result is normalised.
QelString GetFullPath(const char* path);
// "C:" for a drive path; "//server/share" for a network path with a share, the whole path when
// it is exactly "//server/share"; empty otherwise (a rooted path's root is the empty prefix
// before its leading "/").
QelString GetRoot(const char* path);
// The folder part (the current folder when there is none) ending in a separator, without the
// path's root.
QelString GetFolderBelowRoot(const char* path);
// Target relative to the folder of the reference ("../" steps, then folders, then the file
// name). Folder names are compared case-insensitively. Targets on another root come back
// absolute.
QelString GetRelativePath(const char* reference, const char* target);
// The file's folder made relative to the reference, joined with the file's name.
QelString GetRelativeFilePath(const char* reference, const char* file);

// The path of a name taken from a file, inside the folder it is meant for. Refuses (false) an
// empty or absolute name (rooted, drive or network), one whose ".." parts leave the folder, and one
// that reaches an existing symbolic link pointing out of the folder. path: the normalised result.
bool ResolveInFolder(const char* folder, const char* name, QelString& path);

// True when a folder exists at the normalised path.
bool FolderExists(const char* path);
// True when the folder holds no entry besides "." and "..", or cannot be read.
bool IsFolderEmpty(const char* path);
// Creates the folder and every missing parent; true when it (or anything) already exists there
// or every creation succeeded. Drive paths have no meaning here and give false.
bool CreateFolder(const char* path);
// Deletes the folder with everything below it; symbolic links are removed as links, never
// followed. Null, one-character and root-only paths give false without touching anything.
bool DeleteFolder(const char* path);

// Replaces every separator of the text by a terminator and adds, for each, a pointer to the text
// after it; returns the number of separators minus one (the parts before a final separator).
int SplitParts(char* path, QelArray<char*>& parts);
// Normalize for wide text: the result is written into buffer (capacity units, always terminated,
// truncated to fit).
void NormalizeWide(char16_t* buffer, int capacity, const char16_t* path);

} // namespace QelPathUtils
