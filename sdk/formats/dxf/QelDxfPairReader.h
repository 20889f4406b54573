// QelDxfPairReader: reads an ASCII DXF drawing as group pairs: a group-code line, then a value
// line. Lines end at CR, LF or CR LF (the last line may have no end); blanks around a code are
// allowed, so both " 10" and "10" read as 10. The value is the first blank-delimited word of its
// line. Lines longer than kMaxLine characters are cut there (the rest of the line is skipped, and
// the cut is counted); a leading UTF-8 byte-order mark is skipped. Positions are file offsets of
// pairs, so a reader can come back to a pair it passed, and the last pair read can be put back.
// Numbers are read without the process locale.
#pragma once

#include <cstdint>
#include <string_view>

class QelFile;

class QelDxfPairReader {
public:
    static constexpr int kMaxLine = 1239;

    enum class State {
        Ok,
        End,    // the file ended before a whole pair
        BadCode // a group-code line that is no whole number
    };

    explicit QelDxfPairReader(QelFile& file);
    QelDxfPairReader(const QelDxfPairReader&) = delete;
    QelDxfPairReader& operator=(const QelDxfPairReader&) = delete;

    // The next pair; false (and the state says why) when there is none. Once failed, stays failed
    // until a Seek.
    bool Next();
    // The pair just read comes again from the next Next.
    void Unread();
    State GetState() const { return mState; }

    int Code() const { return mCode; }
    std::string_view Value() const { return std::string_view(mLine + mValueStart, size_t(mValueLength)); }
    bool Is(int code, std::string_view value) const { return mCode == code && Value() == value; }
    // The value as a number: a decimal (non-finite and unreadable values are 0) or an integer (its
    // leading digits, clamped to the 32-bit range; unreadable values are 0).
    double Double() const;
    int Int() const;

    // The offset of the next pair to be read (of a pair put back, when there is one).
    int64_t Tell() const;
    // Goes to an offset that Tell gave; clears a failure.
    void Seek(int64_t offset);
    // Back to the first pair of the file.
    void Rewind();
    // How many lines were cut since the start.
    int64_t GetCutLines() const { return mCutLines; }

    // The number forms used: the whole text (blanks around it allowed) as an integer, and the
    // leading part of a word as a decimal or integer. False when there is no number.
    static bool ParseCode(std::string_view text, int& code);
    static bool ParseDouble(std::string_view word, double& value);
    static bool ParseInt(std::string_view word, int& value);

private:
    // Reads one line into mLine (cut at kMaxLine); false at the end of the file before any byte.
    bool ReadLine();
    bool Fill();
    // The byte at the read position, filling the buffer first; -1 at the end of the file.
    int Peek();

    static constexpr int kBlock = 1 << 16;
    QelFile& mFile;
    char mBuffer[kBlock];
    int64_t mBufferStart = 0; // file offset of mBuffer[0]
    int mPosition = 0;
    int mEnd = 0;
    bool mEndOfFile = false;

    char mLine[kMaxLine + 1];
    int mLineLength = 0;

    int mCode = 0;
    // The value is a word of the last line read: a pair put back keeps it, as nothing is read then.
    int mValueStart = 0;
    int mValueLength = 0;
    int64_t mPairStart = 0;
    bool mPutBack = false;
    State mState = State::Ok;
    int64_t mCutLines = 0;
};
