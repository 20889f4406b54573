// QelNativeBlockReader: one open block of a native file: its fields by name, their instances (one
// per record, in file order) and the values of each instance, indexed but not converted. Nested
// blocks are not read with their parent: an instance only keeps where its block starts, and a
// child reader reads it when the caller enters it. Names are looked up without regard to case
// (hashed while the block is read, so a block of many names reads in linear time); the distinct
// names are listed in case-insensitive sorted order.
// Binary blocks keep the value bytes of all their records in one buffer (a child borrows the free
// rest of its parent's); the first array of a record is placed 8-byte aligned so that raw arrays
// of a little-endian file can be handed out where they lie. Every length and offset from the file
// is checked before it is used: a block that does not hold together fails to read as a whole.
// ASCII blocks are tokenised line by line: the reader keeps the value texts (escapes undone) and,
// for a field with a nested block, the file offset right after its opening brace; it stops at the
// block's closing brace, or at the end of the file for a section's top block. A quoted string
// that its line does not close makes an ASCII block corrupt. Where an ASCII reader passes over a
// large nested block, the top reader of its chain remembers where that block closes, so readers of
// the blocks around it step over it instead of scanning its text again.
#pragma once

#include "sdk/core/QelArray.h"

#include <cstddef>
#include <cstdint>

class QelNativeStream;

// One record: its values and where its nested block starts.
struct QelNativeFieldInstance {
    const unsigned char* values = nullptr; // binary: the record's value bytes
    uint32_t valueLength = 0;
    int field = -1;         // index of its field
    int firstValue = 0;     // index of its first value in the reader's value table
    int valueCount = 0;
    int valueCursor = 0;    // the next value to read
    int64_t subBlock = 0;   // file offset of the nested block, 0 when none
    int64_t end = 0;        // the first byte after the record, its nested block included
    void* scratch = nullptr; // result of the latest text, raw or array read
    size_t scratchSize = 0;
    bool ownsValues = false;
};

// All records of one name in a block.
struct QelNativeField {
    uint32_t name = 0;     // offset of its name in the reader's name pool
    int firstInstance = 0; // into the reader's instance order
    int instanceCount = 0;
    int buildCursor = 0;
    int readCursor = 0;    // the current instance
};

class QelNativeBlockReader {
public:
    // Blocks nest at most this deep (the top block is level 0), as deep as writers can write.
    static constexpr int kMaxDepth = 199;
    // Blocks above this many bytes keep each record's values in a buffer of its own.
    static constexpr uint64_t kMaxSharedBuffer = 262144000;

    // A top block owns its buffer; a child borrows its parent's. Neither reaches past limit (for a
    // child, the end of the parent's record).
    QelNativeBlockReader(QelNativeStream* stream, int64_t start, bool binary, bool swap, int64_t limit = INT64_MAX);
    QelNativeBlockReader(QelNativeBlockReader* parent, int64_t start, int64_t limit);
    ~QelNativeBlockReader();
    QelNativeBlockReader(const QelNativeBlockReader&) = delete;
    QelNativeBlockReader& operator=(const QelNativeBlockReader&) = delete;

    // Reads the block's records; false when the block is corrupt (the reader is then empty). A
    // binary read of a top block leaves the stream right after the block's null record.
    bool Read();
    // ASCII: reads the block only as far as its first record (its name, values and where its
    // nested block starts), which is all the header extension search needs. Binary blocks read
    // whole.
    bool ReadFirstRecord();
    bool IsRead() const { return mRead; }

    // Cursor.
    void Rewind();
    int GetFieldCount() const { return mFields.GetCount(); }
    // Field index of the i-th distinct name in map order, -1 outside.
    int GetFieldAtMapIndex(int i);
    const char* GetNameAtMapIndex(int i);
    int FindField(const char* name);
    QelNativeField* GetField(int index) { return index >= 0 && index < mFields.GetCount() ? &mFields[index] : nullptr; }
    int GetCurrentField() const { return mCurrentField; }
    void SetCurrentField(int index) { mCurrentField = index; }
    // The current instance of the current field, or null.
    QelNativeFieldInstance* GetCurrentInstance();
    QelNativeFieldInstance* GetInstance(int field, int j);

    // Values of an instance. Binary: the payload of value i (its type code is the byte before).
    const unsigned char* GetPayload(const QelNativeFieldInstance& instance, int i) const;
    // ASCII: the text of value i, terminated.
    const char* GetText(const QelNativeFieldInstance& instance, int i) const;
    // The first instance of the block in file order, or null.
    QelNativeFieldInstance* GetFirstInstance() { return mInstances.GetCount() ? &mInstances[0] : nullptr; }
    const char* GetFieldNameOf(const QelNativeFieldInstance& instance) const;
    // The instance's scratch buffer grown to at least size bytes; null when that fails.
    void* GetScratch(QelNativeFieldInstance& instance, size_t size);

    // The open sub-block and the chain.
    QelNativeBlockReader* GetChild() { return mChild; }
    QelNativeBlockReader* GetParent() { return mParent; }
    // Makes a child over the current instance's nested block and reads it; null when there is no
    // nested block, the nesting is too deep or the block does not read.
    QelNativeBlockReader* OpenChild(bool& corrupt);
    void CloseChild();

    bool IsBinary() const { return mBinary; }
    bool IsSwapped() const { return mSwap; }
    int64_t GetStart() const { return mStart; }
    // Where the stream stood after the block was read (right after its null record); 0 before.
    int64_t GetEndPosition() const { return mEnd; }
    int GetDepth() const { return mDepth; }

private:
    // ASCII nested blocks at least this long are remembered where they close (at most this many,
    // nested at most this deep below the reader that scans them).
    static constexpr int64_t kMinExtent = 65536;
    static constexpr int kMaxExtents = 65536;
    static constexpr int kTrackedDepth = 256;
    struct Extent {
        int64_t start; // right after the opening brace
        int64_t close; // the closing brace
    };

    bool ReadBinary();
    bool ReadAscii();
    // The file's bytes from offset on, through the top reader's window: fewer than want only at
    // the end of the file (or where the stream fails).
    size_t ReadAt(int64_t offset, void* buffer, size_t want);
    // Puts the next logical line's text of this block into the line buffer; false when there is
    // none (end of file or of the block).
    bool FillLine();
    // The next line of the file (without its line end) and its file offset; false at the end.
    bool NextPhysicalLine(const char*& text, int& length, int64_t& offset);
    // Keeps the chunk's unfinished line and reads more after it; false at the end of the file.
    bool ReadMoreText();
    // Moves to the start of the next line that holds a brace or a quote (or the last line).
    bool PassNestedLines();
    // The chunk position of the first brace at or after from (positions asked for rise until the
    // chunk changes); the chunk's fill when there is none.
    int NextBrace(int from);
    void ForgetSpecials();
    // Moves to the closing brace of a block stepped over, when there is one.
    bool ResumeAfterSkip();
    bool AppendLine(const char* text, size_t length);
    // Makes room for needed chars in a text buffer whose count is its capacity, doubling.
    static bool GrowText(QelArray<char>& buffer, int64_t needed);
    // Where the nested block starting at start closes, when a reader of this chain met it.
    bool FindExtent(int64_t start, int64_t& close) const;
    // A brace opened or closed at the current depth, at this file offset.
    void OpenBrace(int64_t start);
    void CloseBrace(int64_t close);
    // Hands the extents this read found to the top reader.
    void KeepExtents();
    bool AddText(int instance, const char* text, size_t length, bool unescape);
    // First pass: the offset of the null record and the number of records; false when the
    // offsets do not rise, leave the limit or cannot be read.
    bool MeasureBinary(int64_t& lastEnd);
    bool LoadValues(QelNativeFieldInstance& instance, uint32_t length, int64_t& position);
    bool IndexValues(QelNativeFieldInstance& instance, uint32_t count);
    int AddInstance(const char* name);
    int AddField(const char* name, uint32_t hash);
    bool GrowHash();
    // Puts every field's instances together, in file order, and sorts the names.
    bool FinishFields();
    // Empties the reader for another block, keeping the storage of its lists (each up to a bound)
    // and its closed child: files hold thousands of small sibling blocks, and each new reader
    // grew every list again from nothing.
    void Empty();
    // Empties the reader and frees all it holds.
    void Clear();
    unsigned char* Reserve(size_t length, bool alignArray, bool& owned);

    QelNativeStream* mStream;
    QelNativeBlockReader* mParent = nullptr;
    QelNativeBlockReader* mChild = nullptr;
    QelNativeBlockReader* mSpare = nullptr; // the last child closed, emptied, for the next one
    int64_t mStart;
    int64_t mLimit = INT64_MAX;
    int64_t mEnd = 0;
    int mDepth = 0;
    bool mBinary;
    bool mSwap;
    bool mRead = false;

    QelArray<char> mNamePool;                   // the field names, each terminated; its count is
    int mNameUsed = 0;                          // its capacity, mNameUsed the part in use
    QelArray<int> mHash;                        // open addressing: field index + 1, 0 empty
    QelArray<int> mSorted;                      // field indices in name order
    QelArray<QelNativeField> mFields;
    QelArray<QelNativeFieldInstance> mInstances; // file order
    QelArray<int> mOrder;                       // instance indices grouped by field
    QelArray<uint32_t> mValues;                 // binary: payload offsets in each instance's bytes;
                                                // ASCII: text offsets in mText
    QelArray<char> mText;                       // ASCII value texts, each terminated; its count is
    int mTextUsed = 0;                          // its capacity, mTextUsed the part in use
    int mCurrentField = -1;

    unsigned char* mBuffer = nullptr; // value bytes of the block (owned or borrowed)
    size_t mBufferSize = 0;
    size_t mBufferUsed = 0;
    bool mOwnsBuffer = false;

    // ASCII parsing.
    QelArray<char> mLine;     // the logical line being tokenised, terminated
    QelArray<char> mPhysical; // a chunk of the file, cut into lines
    int64_t mChunkOffset = 0; // file offset of the chunk's first byte
    int mChunkPosition = 0;
    int mChunkFill = 0;
    int mChunkCapacity = 0; // what the chunk has grown to for this block (its storage may be larger)
    bool mChunkEnded = false;
    int mLinePosition = 0;
    QelArray<int> mMarkers; // where the "@" of each nested-block marker stands in mLine
    int mNextMarker = 0;
    int mLineEnd = 0;
    int64_t mBraceDepth = 0; // braces opened on lines read so far, relative to the block
    bool mEndOfBlock = false;
    bool mFirstRecordOnly = false;
    // A reader starts inside a line, after its block's brace: unless what follows there reads as
    // a comment to it alone, it sees every later line as the readers around it see them, and the
    // extents they found hold for it.
    bool mFirstLine = false;
    bool mSharesExtents = false;
    int64_t mSkipTo = -1;           // the closing brace of a nested block stepped over
    int mNextSpecial[2] = {-1, -1}; // in the chunk: the next "{" and "}", -1 not known
    QelArray<int64_t> mOpenStarts;  // starts of the nested blocks open at this point of the text
    QelArray<Extent> mFound;        // extents this read found
    QelArray<Extent> mExtents;      // the top reader's: every extent its chain found, by start
    // The top reader's window on the file, which every reader of its chain reads through: each
    // nested block starts behind where the reader around it stopped, and reading it from the
    // stream again cost a seek and a read or two per block (per record, for a binary block's first
    // pass). Its count is its capacity.
    QelArray<char> mWindow;
    int64_t mWindowOffset = 0;
    int mWindowFill = 0;
    int64_t mStreamSize = -1; // the stream's size, 0 when it tells none, -1 not asked yet
};
