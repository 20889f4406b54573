// Where the stream library finds things: the current search list of directories that plain files
// opened for reading are looked up in, PATH for programs, the driver search path built from HOME,
// GRAPH, KVIB and TORSK, temporary files (always made by mkstemp, never a guessed name; KVTMPDIR,
// then TMPDIR, then "/tmp"), and the GRAPH and PROJ settings. Directories of a list end in "/";
// lengths have no fixed limit. The search state is process-wide and kept under a lock; looking up
// a program or a driver never swaps the current list.
#pragma once

#include "sdk/formats/cache/components/iff/KVIB/kvibList.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The directory prefix the name was found under ("" when the name itself was tested), or false
// with error 21 (empty name), 24 (a mode not for reading) or 40 (not found, errno kept).
bool kvibFindInSearchList(const char* name, const char* mode, std::string& directory);
// The PATH directory holding the command line's program (its first word).
bool kvibFindProgram(const char* commandLine, std::string& directory);
// The directory of the driver program, found on the driver search path for "drivers".
bool kvibFindDriver(const char* driver, std::string& directory);
// ". $HOME/.kvib/L $HOME/.torsk/L $GRAPH/kvib/L ..." for the leaf L.
std::string kvibBuildSearchPath(const char* leaf);

void kvibSetSearchPath(const char* text);
void kvibAddSearchPath(const char* text);
// A list of the text's directories that the caller owns (borrowed when made current).
KvibList* kvibNewSearchList(const char* text);
void kvibUseSearchList(KvibList* list);
// Makes the list current and hands back the previous one; nothing is freed.
KvibList* kvibSwapSearchList(KvibList* list);
void kvibFreeSearchList(KvibList* list);
void kvibSetMoveToFront(bool on);
// Splits the text at tabs and ";" and appends each piece, its trailing "/" made one.
void kvibAddToSearchList(KvibList* list, const char* text);

// The name of a new empty temporary file "<dir>/<prefix>XXXXXX"; empty when none can be made.
std::string kvibTempName(const char* prefix);
// A read-write descriptor of a new temporary file already removed from its folder, or -1.
int kvibTempDescriptor();
// "." and the extension followed by the end, "," or "."; never for pipe names.
bool kvibHasExtension(const char* name, const char* extension);
// The leaf's base, extension (after its ".") and version suffix (after the "." that starts it:
// one followed by a digit, "," or "-" and a digit).
void kvibSplitName(const char* name, std::string* base, std::string* extension, std::string* suffix);
// Writes all bytes (retrying interruptions); the bytes written, error 40 when short.
int64_t kvibWriteAll(int fd, const void* bytes, int64_t length);
// GRAPH (default "."), and PROJ through project when given.
std::string kvibGetGraph(std::string* project = nullptr);
void kvibSetGraphAndProject(const char* graph, const char* project);
