// QelNativeFileState: the private state of one QelNativeFile: its stream chain, the block readers of
// the open section, the write state, the section table, file flags and options, paths, creation
// time, password and media bookkeeping. Internal to the native file layer.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelNameMap.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTimeStamp.h"
#include "sdk/io/QelImportBudget.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class QelNativeBlockReader;
class QelNativeStream;
class QelReader;
class QelWriter;
class QelXRefManager;

// One binary nesting level being written: the pending record and what it holds so far.
struct QelNativeWriteLevel {
    int64_t start = 0; // 0: no pending record
    int64_t end = 0;
    uint32_t valueCount = 0;
    uint64_t valueBytes = 0;
};
static_assert(std::is_trivially_copyable_v<QelNativeWriteLevel>, "levels are cleared as zero bytes");

struct QelNativeFileState {
    static constexpr int kMaxWriteLevels = 200;
    // Binary records, arrays and embedded files store their sizes and offsets in 32 bits.
    static constexpr char kTooLargeMessage[] = "Write error : The file would pass the 4 GiB limit of the format";

    // Streams: the top one (owned) and the current one (the top, or a cipher over it).
    QelNativeStream* topStream = nullptr;
    QelNativeStream* stream = nullptr;

    // Block readers of the open section; the main section's top reader may be kept between opens.
    QelNativeBlockReader* topBlock = nullptr;
    QelNativeBlockReader* currentBlock = nullptr;
    QelNativeBlockReader* cachedMainBlock = nullptr;
    bool mainBlockCached = false;

    // Writing.
    int fieldOpen = 0;
    int level = 0;
    QelNativeWriteLevel levels[kMaxWriteLevels];
    // Every level back to no pending record (all fields zero), in one fill: a file clears them at
    // every opening and closing of a section, reading ones included.
    void ClearWriteLevels() { std::memset(static_cast<void*>(levels), 0, sizeof levels); }
    int depth = 0;
    int indent = 0;
    int column = 0;
    int lineWidth = 120;

    // Sections.
    QelArray<int64_t> sectionStarts;
    QelArray<int> sectionVersions;
    int currentSection = -1;
    bool writing = false;

    // File facts.
    bool version2000 = false;
    bool binary = false;
    bool swap = false;
    bool encrypted = false;

    // Options (kept by Reset).
    int cacheSize = 8;
    bool version7Mode = false;
    bool compressArrays = false;
    int compressMinSize = 1024;
    int compressLevel = 3;

    int version = 7400;
    int openMode = 0; // 0 reading, 1 writing a new file, 2 update

    // Paths.
    QelString folder;
    QelString path;
    QelString fileName;
    QelString fullPath;
    QelString result;
    QelString mediaFolder;
    // A file created by path: written to the temporary file, renamed to the target when complete.
    QelString pendingTarget;
    QelString pendingTemporary;
    QelXRefManager* xrefManager = nullptr;

    QelTimeStamp creationTime;

    bool passwordProtected = false;
    QelString storedPassword;

    QelNameMap mediaNames; // value: a QelStrDup copy of the destination, or null
    // Key: a media folder and a file name; value: the number last handed out for them (as an integer).
    QelNameMap mediaNumbers;
    bool extractingMedia = false;
    bool nestedScene = false;

    QelReader* reader = nullptr;
    QelWriter* writer = nullptr;
    // The budget of a file read without a reader.
    QelImportBudget ownBudget;
};
