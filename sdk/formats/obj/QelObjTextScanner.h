// QelObjTextScanner: the statement reader of OBJ files and MTL libraries. A statement is the first
// white-space delimited word of a line (the keyword, at most 20 characters; a longer word is cut
// and its remainder begins the rest) and the rest of that physical line, stripped of white space
// at both ends. Blank lines are skipped while looking for a keyword. With joining on, a rest that
// ends in a backslash continues on the next physical line (the backslash becomes a blank). Lines
// end at LF, CR or CR LF. The last line needs no line ending.
// The file is read in large blocks; a line never has to fit a fixed buffer, but a logical line
// longer than kMaxLineLength fails the scan (Failed()), so a file without line ends cannot make
// the reader hold an unbounded amount of memory.
#pragma once

#include <cstdint>
#include <string_view>

class QelFile;

class QelObjTextScanner {
public:
    static constexpr int kKeywordLength = 20;
    static constexpr int64_t kMaxLineLength = int64_t(256) << 20;

    // The scanner reads the file from its current position; it does not own it.
    QelObjTextScanner(QelFile& file, bool joinContinuedLines, int64_t maxLineLength = kMaxLineLength);
    ~QelObjTextScanner();
    QelObjTextScanner(const QelObjTextScanner&) = delete;
    QelObjTextScanner& operator=(const QelObjTextScanner&) = delete;

    // The next statement; false at the end of the file (no keyword, or a keyword with no rest)
    // and after a failure. Keyword() and Rest() stay valid until the next call.
    bool Next();
    const char* Keyword() const { return mKeyword; }
    std::string_view Rest() const { return mRest; }
    // A line passed kMaxLineLength or memory ran out.
    bool Failed() const { return mFailed; }
    // Seeks the file to its start and forgets what was buffered.
    void Rewind();

private:
    // Makes at least one more byte available after mPos; false at the end of the file or on failure.
    bool Fill();
    // The rest of the current physical line, with its line ending consumed; offsets into mBuffer.
    // False when nothing at all could be read (end of file).
    bool ReadPhysicalLine(int64_t& start, int64_t& end);
    // Appends to the joined line; false past kMaxLineLength or without memory.
    bool AppendJoined(std::string_view text);
    // Hands out the line [mPos, lineEnd) and moves on to next; false past the line length limit.
    bool TakeLine(int64_t lineEnd, int64_t next, int64_t& start, int64_t& end);

    QelFile& mFile;
    bool mJoin;
    int64_t mMaxLineLength;
    bool mEof = false;
    bool mFailed = false;
    char* mBuffer = nullptr;
    int64_t mCapacity = 0;
    int64_t mPos = 0; // first unread byte
    int64_t mEnd = 0; // end of the buffered bytes
    char* mJoined = nullptr;
    int64_t mJoinedCapacity = 0;
    int64_t mJoinedLength = 0;
    char mKeyword[kKeywordLength + 1] = {};
    std::string_view mRest;
};
