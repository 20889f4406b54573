// QelNativeFile: what is particular to ASCII files: the first line that identifies them, their
// header extension, and the comment lines of their header.
#include "sdk/formats/native/QelNativeFile.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeBlockReader.h"
#include "sdk/formats/native/QelNativeFileState.h"
#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/formats/native/QelNativeStream.h"
#include "sdk/object/QelStatus.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace {

// The first line is read up to this many characters.
constexpr int kFirstLineSize = 64;

// Versions of the oldest files, which name them by two numbers after the word "Pellmar".
struct OldVersion {
    int major;
    int minor;
    int version;
};
constexpr OldVersion kOldVersions[] = {{1, 5, 1000}, {2, 7, 2001}, {3, 0, 3000}, {4, 0, 4000}, {4, 1, 4001}, {4, 5, 4050}};

// A cursor over the first line, read the way the pattern "%c %s %d%c%d..." reads it.
class LineScanner {
public:
    explicit LineScanner(const char* text) : mP(text) {}
    bool Char(char& c)
    {
        if (!*mP) return false;
        c = *mP++;
        return true;
    }
    bool Word(const char*& start, size_t& length)
    {
        SkipSpace();
        start = mP;
        while (*mP && !IsSpace(*mP)) ++mP;
        length = size_t(mP - start);
        return length > 0;
    }
    bool Number(int64_t& value)
    {
        SkipSpace();
        const char* end = mP + std::strlen(mP);
        uint32_t parsed = 0;
        const std::from_chars_result r = std::from_chars(mP, end, parsed);
        if (r.ec != std::errc()) return false;
        value = parsed;
        mP = r.ptr;
        return true;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    void SkipSpace()
    {
        while (IsSpace(*mP)) ++mP;
    }
    const char* mP;
};

bool WordIs(const char* start, size_t length, const char* word)
{
    return length == std::strlen(word) && QelString(start, length).CompareNoCase(word) == 0;
}

// Parses the identifying first line; false when it is not one.
bool ParseFirstLine(const char* line, int& version)
{
    // Three numbers first; when that pattern does not go through, two.
    for (int numbers : {3, 2}) {
        LineScanner scan(line);
        char mark = 0;
        char dot1 = 0;
        char dot2 = '.';
        const char* word = nullptr;
        size_t wordLength = 0;
        int64_t major = 0;
        int64_t minor = 0;
        int64_t revision = 0;
        const char* project = nullptr;
        const char* file = nullptr;
        size_t projectLength = 0;
        size_t fileLength = 0;
        bool all = scan.Char(mark) && scan.Word(word, wordLength) && scan.Number(major) && scan.Char(dot1) &&
                   scan.Number(minor);
        if (all && numbers == 3) all = scan.Char(dot2) && scan.Number(revision);
        all = all && scan.Word(project, projectLength) && scan.Word(file, fileLength);
        if (!all) continue;
        if (mark != ';' || dot1 != '.' || dot2 != '.' || !WordIs(project, projectLength, "project") ||
            !WordIs(file, fileLength, "file"))
            return false;
        if (numbers == 2 && WordIs(word, wordLength, "Pellmar")) {
            for (const OldVersion& old : kOldVersions) {
                if (old.major == major && old.minor == minor) {
                    version = old.version;
                    return true;
                }
            }
        }
        const int64_t value = (major % 4294966) * 1000 + (minor % 10) * 100 + revision % 100;
        version = value > INT_MAX ? INT_MAX : int(value);
        return true;
    }
    return false;
}

} // namespace

bool QelNativeFile::ReadAsciiHeader()
{
    QelNativeFileState& s = *mState;
    const int64_t start = s.stream->Tell();
    char line[kFirstLineSize] = {};
    const bool read = s.stream->ReadLine(line, sizeof line) != nullptr;
    s.stream->Seek(start, 0);
    int version = 0;
    if (!read || !ParseFirstLine(line, version)) return false;
    s.version = version;
    return true;
}

bool QelNativeFile::ReadAsciiHeaderExtension(QelFileHeaderInfo* headerInfo)
{
    QelNativeFileState& s = *mState;
    // The header extension is the file's first field, with a block.
    QelNativeBlockReader top(s.stream, 0, false, false);
    if (!top.ReadFirstRecord()) return true;
    QelNativeFieldInstance* first = top.GetFirstInstance();
    if (!first || first->subBlock == 0 || QelStringCompareNoCase(top.GetFieldNameOf(*first), QelNativeFormat::kHeaderExtensionName) != 0)
        return true;
    auto* block = QelNew<QelNativeBlockReader>(&top, first->subBlock, INT64_MAX);
    if (!block || !block->Read()) {
        QelDelete(block);
        ReportCorrupted(kQelStatusInvalidFile);
        return false;
    }
    QelNativeBlockReader* saved = s.currentBlock;
    s.currentBlock = block;
    const bool ok = ReadHeaderExtensionFields(headerInfo);
    s.currentBlock = saved;
    QelDelete(block);
    return ok;
}
