// Native binary files as hostile input: cut short anywhere, offsets and lengths that lie, blocks
// nested without end. Every case ends with a status or empty values, reads nothing out of bounds
// (the sanitizer build checks) and allocates no more than the file can back.
#include "QelNativeTestSupport.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelBinaryDataSink.h"
#include "sdk/formats/native/QelNativeBinaryChunks.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/io/QelImportBudget.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

using namespace QelNativeTest;

namespace {

// The largest single allocation made while it is installed.
class AllocationWatch {
public:
    AllocationWatch()
    {
        sLargest = 0;
        QelSetMallocHandler(&Malloc);
        QelSetReallocHandler(&Realloc);
    }
    ~AllocationWatch()
    {
        QelSetMallocHandler(nullptr);
        QelSetReallocHandler(nullptr);
    }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
    static size_t Largest() { return sLargest; }

private:
    static void* Malloc(size_t size)
    {
        sLargest = std::max(sLargest, size);
        return QelDefaultMalloc(size);
    }
    static void* Realloc(void* block, size_t size)
    {
        sLargest = std::max(sLargest, size);
        return QelDefaultRealloc(block, size);
    }
    static inline size_t sLargest = 0;
};

// One 32-bit number of a good file replaced by a lie.
struct Patch {
    const char* what;
    size_t at;
    uint32_t value;
};

class NativeHostile : public QelNativeFileFixture {
protected:
    Encoder e;

    // Offset of the record named by a one-letter name in a built file.
    static size_t RecordOf(const Bytes& file, const char* letter)
    {
        const std::string name = std::string("\x01") + letter;
        return size_t(std::search(file.begin(), file.end(), name.begin(), name.end()) - file.begin()) - 12;
    }
    // Every patched file fails to open as corrupt, without allocating much more than its size.
    void ExpectCorrupt(const Bytes& good, std::initializer_list<Patch> patches)
    {
        for (const Patch& p : patches) {
            SCOPED_TRACE(p.what);
            Bytes bad = good;
            e.Patch32(bad, p.at, p.value);
            AllocationWatch watch;
            EXPECT_FALSE(Open(bad));
            EXPECT_EQ(mStatus.GetCode(), 7);
            EXPECT_STREQ(mStatus.GetErrorString(), "File is corrupted ");
            EXPECT_LT(AllocationWatch::Largest(), good.size() * 4);
        }
    }

    // Opens and walks every field, value and block it can reach; returns whether it opened.
    bool OpenAndWalk(const Bytes& bytes)
    {
        if (!Open(bytes)) return false;
        Walk(0);
        return true;
    }
    void Walk(int depth)
    {
        const int fields = mFile.GetFieldCount();
        for (int f = 0; f < fields; ++f) {
            const std::string name = mFile.GetFieldName(f);
            for (int j = 0; mFile.BeginReadFieldByIndex(f, j); ++j) {
                while (mFile.GetRemainingValueCount() > 0) {
                    int n = 0;
                    size_t size = 0;
                    switch (mFile.GetValueType()) {
                    case 'S': mFile.ReadString(); break;
                    case 'R': mFile.ReadBinaryBuffer(size); break;
                    case 'd': mFile.ReadArrayDouble(n); if (n == 0) mFile.ReadChar(); break;
                    case 'i': mFile.ReadArrayInt(n); if (n == 0) mFile.ReadChar(); break;
                    default: mFile.ReadDouble(); break;
                    }
                }
                if (mFile.BeginReadBlock()) {
                    Walk(depth + 1);
                    mFile.EndReadBlock();
                }
            }
        }
    }
};

} // namespace

TEST_F(NativeHostile, EveryTruncationFailsCleanly)
{
    FileSpec spec;
    Record geometry("Geometry");
    geometry.values = {e.Text("Geometry::Box"), e.Int(3)};
    Record vertices("Vertices");
    vertices.values = {e.CompressedArray<double>('d', std::vector<double>(64, 0.5))};
    Record indices("Indices");
    indices.values = {e.Array<int32_t>('i', {0, 1, 2, -3})};
    geometry.children = {vertices, indices};
    spec.sections = {{geometry}};
    for (bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        spec.encrypted = encrypted;
        const Bytes whole = Build(spec);
        ASSERT_TRUE(OpenAndWalk(whole));
        // Cut short anywhere before the section's identity code, the file does not open; between
        // the code and the end of its footer only the footer is missing and the one section still
        // reads. The code ends in the 16 bytes before the 144-byte footer (and the cipher's padding).
        const size_t codeEndsAfter = whole.size() - 144 - 32;
        for (size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE(n);
            const Bytes cut(whole.begin(), whole.begin() + long(n));
            const bool opened = OpenAndWalk(cut);
            if (!opened) EXPECT_NE(mStatus.GetCode(), 0);
            if (n < codeEndsAfter) EXPECT_FALSE(opened);
        }
    }
}

TEST_F(NativeHostile, EndOffsetsThatLieAreRefused)
{
    FileSpec spec;
    Record a("A");
    a.values = {e.Int(1)};
    Record b("B");
    b.values = {e.Int(2)};
    spec.sections = {{a, b}};
    const Bytes good = Build(spec);
    const size_t recordA = RecordOf(good, "A");
    const size_t recordB = RecordOf(good, "B");
    ExpectCorrupt(good, {
                            {"far beyond the file", recordA, 0x0FFFFFFFu},
                            {"just beyond the file", recordA, uint32_t(good.size() + 1)},
                            {"falling", recordB, uint32_t(recordA + 5)},
                            {"inside its own values", recordA, uint32_t(recordA + 15)},
                            {"pointing at itself", recordA, uint32_t(recordA)},
                        });
}

TEST_F(NativeHostile, HeaderExtensionOffsetsThatLieAreRefused)
{
    const Bytes good = Build(FileSpec{});
    const size_t extension = QelNativeFormat::kHeaderSize;
    const std::string inner = "\x0aQELVersion";
    const size_t version = size_t(std::search(good.begin(), good.end(), inner.begin(), inner.end()) - good.begin()) - 12;
    ASSERT_LT(version, good.size());
    ExpectCorrupt(good, {
                            {"extension far beyond the file", extension, 0x0FFFFFFFu},
                            {"extension just beyond the file", extension, uint32_t(good.size() + 1)},
                            {"inner record beyond the extension", version, uint32_t(good.size() - 20)},
                            {"inner record pointing at itself", version, uint32_t(version)},
                        });
}

TEST_F(NativeHostile, LengthsAndCountsThatLieAreRefused)
{
    FileSpec spec;
    Record a("A");
    a.values = {e.Int(1), e.Text("text")};
    spec.sections = {{a}};
    const Bytes good = Build(spec);
    const size_t record = RecordOf(good, "A");
    ExpectCorrupt(good, {
                            {"more values than bytes", record + 4, 1000000},
                            {"value bytes beyond the record", record + 8, 5000},
                            {"text longer than the values", record + 13 + 1 + 5 + 1, 0xFFFFFF00u},
                        });
    // An unknown type code makes the block unreadable.
    Bytes bad = good;
    bad[record + 13 + 1] = 'Q';
    EXPECT_FALSE(Open(bad));
    EXPECT_EQ(mStatus.GetCode(), 7);
}

TEST_F(NativeHostile, ArraysCannotClaimMoreThanTheirBytesInflateTo)
{
    FileSpec spec;
    Record a("A");
    // A tiny stream that claims 2^28 doubles: refused before anything that size is allocated.
    const Bytes stream = Encoder::Deflate(e.Elements(std::vector<double>(4, 1.0)));
    a.values = {e.ArrayWith('d', 1u << 28, 1, uint32_t(stream.size()), stream),
                e.ArrayWith('d', 0x7FFFFFFF, 0, 16, Bytes(16, 0))};
    spec.sections = {{a}};
    const Bytes bytes = Build(spec);
    ASSERT_TRUE(Open(bytes));
    AllocationWatch watch;
    ASSERT_TRUE(mFile.BeginReadField("A"));
    int n = -1;
    mFile.ReadArrayDouble(n);
    EXPECT_EQ(n, 0);
    mFile.ReadChar();
    mFile.ReadArrayDouble(n);
    EXPECT_EQ(n, 0);
    EXPECT_LT(AllocationWatch::Largest(), stream.size() * 1100);
}

// Compressed arrays may claim a thousand times their stored bytes: what they claim is counted
// against the import memory budget before it is allocated, and once refused the read is failing.
TEST_F(NativeHostile, ArraysPastTheImportBudgetAreRefusedBeforeAllocating)
{
    FileSpec spec;
    Record a("A");
    const std::vector<double> zeros(65536, 0.0);
    a.values = {e.CompressedArray<double>('d', zeros), e.CompressedArray<double>('d', std::vector<double>(256, 0.0))};
    spec.sections = {{a}};
    const Bytes bytes = Build(spec);
    for (const bool fits : {false, true}) {
        SCOPED_TRACE(fits);
        mStatus.Clear();
        ASSERT_TRUE(Open(bytes));
        mFile.GetImportBudget().SetLimit(fits ? uint64_t(1) << 20 : uint64_t(256) << 10);
        AllocationWatch watch;
        ASSERT_TRUE(mFile.BeginReadField("A"));
        int n = -1;
        mFile.ReadArrayDouble(n);
        int second = -1;
        if (n == 0) mFile.ReadChar();
        mFile.ReadArrayDouble(second);
        if (fits) {
            EXPECT_EQ(n, 65536);
            EXPECT_EQ(second, 256);
            EXPECT_TRUE(mStatus.IsSuccess());
            // The second array reuses the room the first one took.
            EXPECT_EQ(mFile.GetImportBudget().GetUsed(), 65536 * sizeof(double));
        } else {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(second, 0);
            EXPECT_TRUE(mFile.GetImportBudget().IsExceeded());
            EXPECT_EQ(mStatus.GetCode(), kQelStatusInsufficientMemory);
            EXPECT_STREQ(mStatus.GetErrorString(),
                         "The file needs more memory than the import memory budget of 262144 bytes");
            EXPECT_LT(AllocationWatch::Largest(), size_t(256) << 10);
        }
        mFile.EndReadField();
    }
}

// Blob bytes of the older readers come from the same budget as the arrays before the blob is made.
TEST_F(NativeHostile, BinaryChunksAreChargedToTheImportBudget)
{
    FileSpec spec;
    const Bytes chunk(4096, 0x5a);
    spec.sections = {{Record("Blob", {e.Int(4096)}, {Record("BinaryData", {e.Raw(chunk)})})}};
    const Bytes bytes = Build(spec);
    for (const bool fits : {false, true}) {
        SCOPED_TRACE(fits);
        ASSERT_TRUE(Open(bytes));
        mFile.GetImportBudget().SetLimit(fits ? uint64_t(1) << 20 : 1024);
        ASSERT_TRUE(mFile.BeginReadField("Blob"));
        QelBlobDataSink sink;
        QelStatus status;
        EXPECT_EQ(QelReadNativeBinaryChunks(mFile, sink, &status), fits);
        if (fits) {
            ASSERT_EQ(sink.GetBlob().GetSize(), 4096);
            EXPECT_EQ(mFile.GetImportBudget().GetUsed(), 4096u);
        } else {
            EXPECT_EQ(sink.GetBlob().GetSize(), 0);
            EXPECT_EQ(mStatus.GetCode(), kQelStatusInsufficientMemory);
        }
        mFile.EndReadField();
    }
}

TEST_F(NativeHostile, NestingHasABound)
{
    auto nested = [this](int levels) {
        Record inner("Leaf");
        inner.values = {e.Int(1)};
        for (int i = 0; i < levels; ++i) {
            Record outer("Level");
            outer.children = {inner};
            inner = outer;
        }
        FileSpec spec;
        spec.sections = {{inner}};
        return Build(spec);
    };
    // 199 levels below the top read; one more is refused as corrupt.
    for (int levels : {199, 200}) {
        SCOPED_TRACE(levels);
        ASSERT_TRUE(Open(nested(levels)));
        int depth = 0;
        while (mFile.BeginReadField("Level") && mFile.BeginReadBlock()) ++depth;
        if (levels == 199) {
            EXPECT_EQ(depth, 199);
            EXPECT_EQ(mFile.ReadIntField("Leaf"), 1);
            EXPECT_EQ(mStatus.GetCode(), 0);
        } else {
            EXPECT_EQ(depth, 199);
            EXPECT_EQ(mStatus.GetCode(), 7);
        }
    }
}

TEST_F(NativeHostile, FootersThatLieEndTheSectionWalk)
{
    FileSpec spec;
    spec.sections = {{}, {}};
    Bytes bytes = Build(spec);
    // The last footer's distance points before the file's start.
    const size_t footer = bytes.size() - 144;
    e.Patch32(bytes, footer, uint32_t(footer + 1000));
    ASSERT_TRUE(Open(bytes, true, false));
    EXPECT_EQ(mFile.GetExtraSectionCount(), 0);
    e.Patch32(bytes, footer, uint32_t(footer - 20)); // inside the header
    ASSERT_TRUE(Open(bytes, true, false));
    EXPECT_EQ(mFile.GetExtraSectionCount(), 0);
}

TEST_F(NativeHostile, AChainOfManyFootersIsReadInFileOrder)
{
    // Footers that each point 16 bytes back, as many as the bytes hold: every one is a section,
    // found last first and kept in file order.
    Bytes bytes = Build(FileSpec{});
    constexpr int kChained = 20000;
    for (int k = 0; k < kChained; ++k) {
        bytes.insert(bytes.end(), 16, 0);
        e.PutNumber<uint32_t>(bytes, 16);
        e.PutNumber<int32_t>(bytes, k + 1);
        bytes.insert(bytes.end(), 120, 0);
        bytes.insert(bytes.end(), QelNativeFormat::kFooterSignature, QelNativeFormat::kFooterSignature + 16);
    }
    ASSERT_TRUE(Open(bytes, true, false));
    ASSERT_EQ(mFile.GetExtraSectionCount(), kChained);
    for (int k : {0, 1, kChained / 2, kChained - 1}) EXPECT_EQ(mFile.GetSectionVersion(k + 1), k + 1);
}

TEST_F(NativeHostile, AsciiTextThatLiesFailsAsCorrupt)
{
    // Where each case is found out: the open, entering the block of field "A", or reading the
    // array of field "A" (which then reads as empty).
    enum Where { kOpen, kBlock, kArray };
    std::string deep = "A:  {\n";
    for (int i = 0; i < 200; ++i) deep += "A:  {\n";
    for (int i = 0; i <= 200; ++i) deep += "}\n";
    struct Case {
        const char* what;
        std::string body;
        Where where;
    } cases[] = {
        {"string left open", "A: 1\nB: \"never closed\nC: 2\n", kOpen},
        {"string left open before a brace", "A: \"open {\n\tB: 1\n}\n", kOpen},
        {"string left open in a block", "A: 1 {\n\tB: \"open\n}\n", kBlock},
        {"string left open in the header extension", "QELHeaderExtension:  {\n\tCreator: \"x\n}\nA: 1\n", kOpen},
        {"string left open among elements", "A: *3 {\n\ta: 1,\"2,3\n} \n", kArray},
        {"count above the elements", "A: *4 {\n\ta: 1,2,3\n} \n", kArray},
        {"count below the elements", "A: *2 {\n\ta: 1,2,3\n} \n", kArray},
        {"count far above the text", "A: *2000000000 {\n\ta: 1,2,3\n} \n", kArray},
        {"count above 32 bits", "A: *99999999999 {\n\ta: 1\n} \n", kArray},
        {"negative count", "A: *-5 {\n\ta: 1\n} \n", kArray},
        {"count without a block", "A: *3\n", kArray},
        {"elements in two fields", "A: *2 {\n\ta: 1\n\tb: 2\n} \n", kArray},
        {"elements in two instances", "A: *2 {\n\ta: 1\n\ta: 2\n} \n", kArray},
        {"block never closed", "A: *3 {\n\ta: 1,2\n", kOpen},
        {"nesting past the bound", deep, kBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "; QEL 7.4.0 project file\n\n" + c.body;
        AllocationWatch watch;
        const bool opened = Open(Bytes(text.begin(), text.end()));
        EXPECT_EQ(opened, c.where != kOpen);
        if (opened != (c.where != kOpen)) continue;
        if (c.where == kBlock) {
            int depth = 0;
            while (mFile.BeginReadField("A") && mFile.BeginReadBlock()) ++depth;
            EXPECT_LT(depth, 200);
        } else if (c.where == kArray) {
            EXPECT_TRUE(mFile.BeginReadField("A"));
            int n = -1;
            mFile.ReadArrayInt(n);
            EXPECT_EQ(n, 0);
        }
        EXPECT_EQ(mStatus.GetCode(), 7);
        EXPECT_STREQ(mStatus.GetErrorString(), "File is corrupted ");
        // Nothing is sized by a count that the text cannot back.
        EXPECT_LT(AllocationWatch::Largest(), size_t(1) << 20);
    }
}

TEST_F(NativeHostile, AsciiTextThatHoldsTogetherStillReads)
{
    // Next to the cases above: what writers write, and oddities that are not corruption.
    const std::string text = "; QEL 7.4.0 project file\n\n"
                             "Empty: *0 {\n\ta: \n} \n"
                             "Starred: \"*not an array\"\n"
                             "Odd\"Name: 1\n"
                             "Quoted: \"a{b\", \"c\" {\n\tInside: 2\n}\n"
                             "Array: *3 {\n\ta: 1,2,\n3\n} \n";
    ASSERT_TRUE(Open(Bytes(text.begin(), text.end())));
    int n = -1;
    ASSERT_TRUE(mFile.BeginReadField("Empty"));
    mFile.ReadArrayInt(n);
    EXPECT_EQ(n, 0);
    // A text that starts with "*" but names no count is no array: reading one finds nothing.
    ASSERT_TRUE(mFile.BeginReadField("Starred"));
    mFile.ReadArrayInt(n);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(mFile.ReadString(), "*not an array");
    EXPECT_EQ(mFile.ReadIntField("Odd\"Name"), 1);
    ASSERT_TRUE(mFile.BeginReadField("Quoted"));
    EXPECT_STREQ(mFile.ReadString(), "a{b");
    ASSERT_TRUE(mFile.BeginReadBlock());
    EXPECT_EQ(mFile.ReadIntField("Inside"), 2);
    mFile.EndReadBlock();
    mFile.EndReadField();
    ASSERT_TRUE(mFile.BeginReadField("Array"));
    const int* values = mFile.ReadArrayInt(n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(values[2], 3);
    EXPECT_EQ(mStatus.GetCode(), 0) << mStatus.GetErrorString();
}
