// IFF chunk files of both flavours: the bytes written (sizes, padding, group sizes), files read
// back through the nesting, hand-made hostile bytes refused with their codes, and files written
// under a temporary name that only a complete close puts in place.
#include "../../core/QelFileTestSupport.h"

#include "sdk/formats/cache/components/iff/KVIB/qzIffVisitor.h"
#include "sdk/formats/cache/components/iff/qzIffFile.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Be(uint64_t value, int width)
{
    std::string s;
    for (int i = width - 1; i >= 0; --i) s += char(uint8_t(value >> (8 * i)));
    return s;
}

// A chunk header of the flavour as hand-made bytes.
std::string Header(bool wide, const char* tag, uint64_t size)
{
    return std::string(tag, 4) + (wide ? std::string(4, '\0') + Be(size, 8) : Be(size, 4));
}

bool Exists(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

std::unique_ptr<qzIffFile> Make(bool wide)
{
    if (wide) return std::make_unique<qzIffFile8>();
    return std::make_unique<qzIffFile4>();
}

std::string MemoryBytes(const qzIffFile& file)
{
    uint64_t size = 0;
    const uint8_t* data = file.memoryData(size);
    return data ? std::string(reinterpret_cast<const char*>(data), size_t(size)) : std::string();
}

std::unique_ptr<qzIffFile> Reader(bool wide, const std::string& bytes)
{
    auto file = Make(wide);
    EXPECT_EQ(file->openMemory(bytes.data(), bytes.size()), 0);
    return file;
}

TEST(IffTags, PackFirstCharacterHighAndSwap)
{
    EXPECT_EQ(qzMakeTag('T', 'I', 'M', 'E'), 0x54494D45u);
    EXPECT_EQ(qzTagFromString("CAT of the list"), qzMakeTag('C', 'A', 'T', ' '));
    EXPECT_EQ(qzTagFromString("AB"), qzMakeTag('A', 'B', 0, 0));
    EXPECT_EQ(qzSwapTag(0x54494D45u), 0x454D4954u);
}

TEST(IffFile, GroupTagsOfEachFlavour)
{
    struct Case {
        bool wide;
        int kind;
        const char* tag;
    } cases[] = {
        {false, 0, "FOR4"}, {false, 1, "CAT4"}, {false, 2, "LIS4"}, {false, 7, "FOR4"},
        {true, 0, "FOR8"},  {true, 1, "CAT8"},  {true, 2, "LIS8"},  {true, -1, "FOR8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make(c.wide)->groupTag(c.kind), qzTagFromString(c.tag)) << c.wide << " " << c.kind;
    EXPECT_EQ(Make(false)->headerLength(), 8u);
    EXPECT_EQ(Make(true)->headerLength(), 16u);
}

// One group of type CACH holding one chunk of the given length, known or unknown when begun.
TEST(IffFile, ChunksArePaddedAndGroupsSizedPerFlavour)
{
    struct Case {
        bool wide;
        uint64_t length;
        bool unknownSize;
        uint64_t groupSize;
        size_t fileSize;
    } cases[] = {
        {false, 4, false, 4 + 8 + 4, 8 + 16},
        {true, 4, false, 4 + 16 + 8, 16 + 28},
        {false, 5, false, 4 + 8 + 8, 8 + 20},
        {true, 5, false, 4 + 16 + 8, 16 + 28},
        {false, 0, true, 4 + 8 + 0, 8 + 12},
        {true, 1, true, 4 + 16 + 8, 16 + 28},
        {false, 2, true, 4 + 8 + 4, 8 + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wide << " " << c.length << " " << c.unknownSize);
        auto file = Make(c.wide);
        ASSERT_EQ(file->openMemoryOutput(), 0);
        const std::string payload = std::string("abcdefgh").substr(0, c.length);
        ASSERT_EQ(file->beginGroup(file->groupTag(0), qzTagFromString("CACH")), 0);
        ASSERT_EQ(file->beginChunk(qzTagFromString("DATA"), c.unknownSize ? -1 : int64_t(c.length)), 0);
        ASSERT_EQ(file->write(payload.data(), payload.size()), 0);
        ASSERT_EQ(file->endChunk(), 0);
        ASSERT_EQ(file->endGroup(), 0);
        const std::string bytes = MemoryBytes(*file);
        const int h = int(file->headerLength());
        const std::string form = c.wide ? "FOR8" : "FOR4";
        std::string expected = Header(c.wide, form.c_str(), c.groupSize) + "CACH" + Header(c.wide, "DATA", c.length) +
                               payload;
        expected.resize(c.fileSize, '\0');
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(bytes.size(), size_t(h) + c.groupSize);
        EXPECT_EQ(file->close(), 0);
    }
}

TEST(IffFile, NestedGroupsReadBackAndSkip)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        auto out = Make(wide);
        ASSERT_EQ(out->openMemoryOutput(), 0);
        const qzIffTag form = out->groupTag(0);
        ASSERT_EQ(out->beginGroup(form, qzTagFromString("HEAD")), 0);
        ASSERT_EQ(out->writeChunk(qzTagFromString("ONE "), 3, "abc"), 0);
        ASSERT_EQ(out->beginGroup(form, qzTagFromString("SKIP")), 0);
        ASSERT_EQ(out->writeChunk(qzTagFromString("GONE"), 1, "x"), 0);
        ASSERT_EQ(out->endGroup(), 0);
        ASSERT_EQ(out->beginChunk(qzTagFromString("TEXT"), -1), 0);
        ASSERT_EQ(out->writeString("line one\nrest"), 0);
        ASSERT_EQ(out->endChunk(), 0);
        ASSERT_EQ(out->endGroup(), 0);
        ASSERT_EQ(out->beginGroup(form, qzTagFromString("TAIL")), 0);
        ASSERT_EQ(out->endGroup(), 0);
        const std::string bytes = MemoryBytes(*out);

        auto in = Reader(wide, bytes);
        qzIffTag tag = 0, type = 0;
        uint64_t size = 0;
        ASSERT_EQ(in->enterGroup(tag, type), 0);
        EXPECT_EQ(tag, form);
        EXPECT_EQ(type, qzTagFromString("HEAD"));
        const uint8_t* data = in->readChunk(tag, size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(tag, qzTagFromString("ONE "));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(size)), "abc");
        // A group met where a chunk was asked for is skipped whole.
        EXPECT_EQ(in->readChunk(tag, size), nullptr);
        EXPECT_EQ(in->error(), kIffNotAGroup);
        ASSERT_EQ(in->readChunkHeader(tag, size), kIffOk);
        EXPECT_EQ(tag, qzTagFromString("TEXT"));
        EXPECT_EQ(size, 14u);
        char line[64];
        ASSERT_NE(in->readString(line, sizeof line), nullptr);
        EXPECT_STREQ(line, "line one\n");
        ASSERT_NE(in->readString(line, 3), nullptr);
        EXPECT_STREQ(line, "re");
        EXPECT_EQ(in->readString(line, 1), nullptr);
        ASSERT_NE(in->readString(line, sizeof line), nullptr);
        EXPECT_STREQ(line, "st");
        EXPECT_EQ(in->readString(line, sizeof line), nullptr);
        EXPECT_EQ(in->skipChunk(), 0);
        EXPECT_EQ(in->readChunkHeader(tag, size), kIffEndOfGroup);
        ASSERT_EQ(in->leaveGroup(), 0);
        ASSERT_EQ(in->enterGroup(tag, type), 0);
        EXPECT_EQ(type, qzTagFromString("TAIL"));
        EXPECT_EQ(in->enterGroup(tag, type), kIffEndOfGroup);
        ASSERT_EQ(in->leaveGroup(), 0);
        EXPECT_EQ(in->enterGroup(tag, type), kIffEndOfGroup);
        EXPECT_EQ(in->close(), 0);
    }
}

// Hand-made bytes: the first failing step of entering the first group and reading its first
// chunk, with the code it gives.
TEST(IffFile, HostileBytesFailWithTheirCodes)
{
    struct Case {
        const char* name;
        bool wide;
        std::string bytes;
        int enter;     // result of enterGroup
        int chunkCode; // error() after readChunk when enter succeeded (0: the chunk reads)
    } cases[] = {
        {"empty input", false, "", kIffEndOfGroup, 0},
        {"cut header", false, "FOR4\0\0", kIffEndOfGroup, 0},
        {"group past the input", false, Header(false, "FOR4", 1000) + "CACH", kIffBadSize, 0},
        {"wide size that is no size", true, Header(true, "FOR8", 0xFFFFFFFFFFFFFFF0ull) + "CACH", kIffTopLevel, 0},
        {"unknown width", false, Header(false, "FOR5", 4) + "CACH", kIffBadGroupWidth, 0},
        {"data at the top", false, Header(false, "DATA", 0), kIffTopLevel, 0},
        {"prop at the top", false, Header(false, "PROP", 4) + "CACH", kIffTopLevel, 0},
        {"prop outside a list", false, Header(false, "FOR4", 16) + "CACH" + Header(false, "PRO4", 4) + "ITEM", 0,
         kIffPropOutsideList},
        {"group without a type", false, Header(false, "FOR4", 2) + "CA", kIffBadSize, 0},
        {"chunk past its group", false, Header(false, "FOR4", 12) + "CACH" + Header(false, "VRSN", 100), 0, kIffBadSize},
        {"wide chunk past its group", true,
         Header(true, "FOR8", 20) + "CACH" + Header(true, "VRSN", 0xFFFFFFFFFFFFFFFFull), 0, kIffBadSize},
        {"unknown size inside", false, Header(false, "FOR4", 12) + "CACH" + Header(false, "VRSN", 0x80000001u), 0,
         kIffBadSize},
        {"no room for a header", false, Header(false, "FOR4", 8) + "CACH" + "VRSN", 0, kIffNoRoomForHeader},
        {"path chunk", false, Header(false, "FOR4", 12) + "CACH" + Header(false, "PATH", 0), 0, kIffUnsupported},
        {"chunk fits", false, Header(false, "FOR4", 14) + "CACH" + Header(false, "VRSN", 2) + "ok", 0, 0},
        {"missing padding at the end forgiven", false, Header(false, "FOR4", 13) + "CACH" + Header(false, "A   ", 1) + "z", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto in = Reader(c.wide, c.bytes);
        qzIffTag tag = 0, type = 0;
        uint64_t size = 0;
        ASSERT_EQ(in->enterGroup(tag, type), c.enter);
        if (c.enter != 0) continue;
        const uint8_t* data = in->readChunk(tag, size);
        EXPECT_EQ(data == nullptr, c.chunkCode != 0);
        EXPECT_EQ(in->error(), c.chunkCode);
        if (!data) continue;
        EXPECT_EQ(in->readChunkHeader(tag, size), kIffEndOfGroup);
        EXPECT_EQ(in->leaveGroup(), 0);
    }
}

// Records what a walk reports, per kind, as "kind:what:tag" words; a chunk named STOP stops it.
class RecordingVisitor : public qzIffVisitor {
public:
    std::string seen;
    int Note(int set, const char* what, uint32_t tag)
    {
        seen += std::to_string(set) + ":" + what + ":" + Be(tag, 4) + " ";
        return tag == qzMakeTag('S', 'T', 'O', 'P') ? 7 : 0;
    }
    int BeginGroup1(uint32_t t, uint64_t) override { return Note(1, "list", t); }
    int BeginOtherGroup1(uint32_t t, uint64_t) override { return Note(1, "form", t); }
    int Chunk1(uint32_t t, uint64_t) override { return Note(1, "chunk", t); }
    int BeginGroup3(uint32_t t, uint64_t) override { return Note(3, "list", t); }
    int BeginOtherGroup3(uint32_t t, uint64_t) override { return Note(3, "form", t); }
    int Chunk3(uint32_t t, uint64_t) override { return Note(3, "chunk", t); }
};

TEST(IffVisitor, KindPicksTheCallbacksAndUnknownKindsAreRefused)
{
    RecordingVisitor visitor;
    EXPECT_EQ(visitor.DispatchChunk(qzMakeTag('A', 'B', 'C', 'D'), 1), 0); // no kind yet: nothing called
    EXPECT_EQ(visitor.seen, "");
    for (const int bad : {0, 5, -1}) EXPECT_EQ(visitor.SetKind(bad), -1) << bad;
    EXPECT_EQ(visitor.SetKind(3), 2);
    EXPECT_EQ(visitor.SetKind(9), -1);
    EXPECT_EQ(visitor.Kind(), 3);
    visitor.DispatchBeginGroup(qzMakeTag('L', 'I', 'S', '4'), 0);
    visitor.DispatchBeginOtherGroup(qzMakeTag('F', 'O', 'R', '4'), 0);
    EXPECT_EQ(visitor.DispatchChunk(qzMakeTag('S', 'T', 'O', 'P'), 0), 7);
    EXPECT_EQ(visitor.seen, "3:list:LIS4 3:form:FOR4 3:chunk:STOP ");
    EXPECT_EQ(visitor.SetKind(2), 1);
    EXPECT_EQ(visitor.DispatchChunk(qzMakeTag('S', 'T', 'O', 'P'), 0), 0); // set 2 keeps the defaults
}

// A walk reports groups as they are entered, chunks, and the end of every group; a handler's
// result stops it; hostile nesting ends in an error code.
TEST(IffFile, ParseWalksTheFileWithItsHandlers)
{
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "8" : "4");
        auto writer = Make(wide);
        ASSERT_EQ(writer->openMemoryOutput(), 0);
        ASSERT_EQ(writer->beginGroup(writer->groupTag(0), qzMakeTag('C', 'A', 'C', 'H')), 0);
        ASSERT_EQ(writer->writeChunk(qzMakeTag('V', 'R', 'S', 'N'), 4, "0.1"), 0);
        ASSERT_EQ(writer->beginGroup(writer->groupTag(2), qzMakeTag('I', 'T', 'E', 'M')), 0);
        ASSERT_EQ(writer->writeChunk(qzMakeTag('S', 'T', 'O', 'P'), 1, "x"), 0);
        ASSERT_EQ(writer->endGroup(), 0);
        ASSERT_EQ(writer->endGroup(), 0);
        const std::string bytes = MemoryBytes(*writer);
        const std::string form = wide ? "FOR8" : "FOR4", list = wide ? "LIS8" : "LIS4";

        RecordingVisitor visitor;
        visitor.SetKind(1);
        auto file = Reader(wide, bytes);
        file->handler = &visitor;
        EXPECT_EQ(file->parse(), 7);
        EXPECT_EQ(file->error(), 7);
        EXPECT_EQ(visitor.seen, "1:form:" + form + " 1:chunk:VRSN 1:list:" + list + " 1:chunk:STOP ");

        // Plain functions: every chunk answered 0 walks the whole file, group ends included.
        static std::string trace;
        trace.clear();
        file = Reader(wide, bytes);
        file->formHandler = [](qzIffFile*, qzIffTag tag, qzIffTag type) { return trace += "form " + Be(tag, 4) + Be(type, 4) + " ", 0; };
        file->listHandler = [](qzIffFile*, qzIffTag tag, qzIffTag) { return trace += "list " + Be(tag, 4) + " ", 0; };
        file->chunkHandler = [](qzIffFile*, qzIffTag tag, uint64_t size) {
            return trace += Be(tag, 4) + std::to_string(size) + " ", 0;
        };
        EXPECT_EQ(file->parse(), kIffEndOfGroup);
        EXPECT_EQ(file->error(), 0);
        EXPECT_EQ(trace, "form " + form + "CACH VRSN4 list " + list + " STOP1 GEND0 GEND0 ");
    }
    // Groups nested past any sensible depth: an error, not a stack overflow.
    std::string deep;
    for (int i = 0; i < 400; ++i) deep += Header(false, "FOR4", 4 + uint64_t(399 - i) * 12) + "DEEP";
    auto file = Reader(false, deep);
    EXPECT_EQ(file->parse(), kIffBadSize);
}

TEST(IffValues, ReadersMoveTheCursorOrRefuseShortInput)
{
    const uint8_t bytes[] = {1, 2, 0x80, 0, 0, 0x2A};
    int64_t left = sizeof bytes;
    bool flag = false, other = true;
    uint8_t byte = 0;
    int32_t word = 0;
    const uint8_t* at = qzIffReadBool(bytes, left, flag);
    at = qzIffReadBool(at, left, other);
    EXPECT_TRUE(flag);
    EXPECT_FALSE(other); // 2 is not true: only 1 is
    at = qzIffReadInt32(at, left, word);
    EXPECT_EQ(word, int32_t(0x8000002A));
    EXPECT_EQ(at, bytes + 6);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(qzIffReadByte(at, left, byte), nullptr);
    left = 3;
    EXPECT_EQ(qzIffReadInt32(bytes, left, word), nullptr);
    EXPECT_EQ(left, 3);
    EXPECT_EQ(word, int32_t(0x8000002A));
    EXPECT_EQ(qzIffReadByte(bytes + 1, left, byte), bytes + 2);
    EXPECT_EQ(byte, 2);
    EXPECT_EQ(left, 2);
}

TEST(IffBuffer, ItemsAreMadeInOrderAndFreedTogether)
{
    qzIffBuffer::FreeAll();
    EXPECT_FALSE(qzIffBuffer::Buffering());
    EXPECT_EQ(qzIffBuffer::ItemAt(1), nullptr); // only the next index can be made
    qzIffBuffer::Item* first = qzIffBuffer::ItemAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->capacity, 1024u);
    EXPECT_EQ(first->count, 0u);
    ASSERT_NE(first->block, nullptr);
    first->block[1023] = 1; // the whole block is there
    ASSERT_NE(qzIffBuffer::ItemAt(1), nullptr);
    EXPECT_EQ(qzIffBuffer::ItemAt(0), first);
    EXPECT_EQ(qzIffBuffer::ItemCount(), 2);
    qzIffBuffer::FreeAll();
    EXPECT_EQ(qzIffBuffer::ItemCount(), 0);
    EXPECT_EQ(qzIffBuffer::Total(), 0u);
}

TEST(IffFile, MisusedNestingIsAnErrorNotAnAbort)
{
    auto file = Make(false);
    EXPECT_EQ(file->close(), -1);
    EXPECT_EQ(file->abandon(), -1);
    ASSERT_EQ(file->openMemoryOutput(), 0);
    EXPECT_EQ(file->endGroup(), kIffNoGroup);
    EXPECT_EQ(file->endChunk(), kIffNoGroup);
    EXPECT_EQ(file->beginChunk(qzTagFromString("DATA"), 4), kIffTopLevel);
    EXPECT_EQ(file->beginGroup(qzTagFromString("FOR4"), 0x80000000u), kIffBadType);
    ASSERT_EQ(file->beginGroup(qzTagFromString("FOR4"), qzTagFromString("CACH")), 0);
    ASSERT_EQ(file->beginChunk(qzTagFromString("DATA"), 2), 0);
    EXPECT_EQ(file->write("abc", 3), kIffBeyondChunk);
    ASSERT_EQ(file->write("a", 1), 0);
    EXPECT_EQ(file->endChunk(), kIffBadSize);
    EXPECT_EQ(file->endGroup(), kIffBadSize);
    // Left open: the file is not complete.
    EXPECT_EQ(file->close(), -1);
}

class IffDiskTest : public QelScratchFileTest {};

TEST_F(IffDiskTest, AWrittenFileAppearsOnlyWhenClosedComplete)
{
    const std::string path = mScratch / "data.mc";
    qzIffFile4 out;
    ASSERT_EQ(out.open(path.c_str(), "w"), 0);
    ASSERT_EQ(out.beginGroup(out.groupTag(0), qzTagFromString("CACH")), 0);
    ASSERT_EQ(out.writeChunk(qzTagFromString("STIM"), 4, "\0\0\0\1"), 0);
    EXPECT_FALSE(Exists(path));
    ASSERT_EQ(out.endGroup(), 0);
    ASSERT_EQ(out.close(), 0);
    ASSERT_TRUE(Exists(path));

    qzIffFile4 in;
    ASSERT_EQ(in.open(path.c_str(), "r"), 0);
    qzIffTag tag = 0, type = 0;
    uint64_t size = 0;
    ASSERT_EQ(in.enterGroup(tag, type), 0);
    const uint8_t* data = in.readChunk(tag, size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(data[3], 1);
    EXPECT_EQ(in.close(), 0);
    // A stream the caller opened serves as well.
    ASSERT_EQ(in.openStream(kvibOpenFile(path.c_str(), "r"), false), 0);
    ASSERT_EQ(in.enterGroup(tag, type), 0);
    EXPECT_EQ(type, qzTagFromString("CACH"));
    EXPECT_EQ(in.close(), 0);
    EXPECT_EQ(in.openStream(nullptr, false), kIffBadName);

    // An unfinished file or an abandoned one leaves the earlier file as it was.
    const std::string before = QelGetFile(path);
    ASSERT_EQ(out.open(path.c_str(), "w"), 0);
    ASSERT_EQ(out.beginGroup(out.groupTag(0), qzTagFromString("CACH")), 0);
    EXPECT_EQ(out.close(), -1);
    EXPECT_EQ(QelGetFile(path), before);
    ASSERT_EQ(out.open(path.c_str(), "w"), 0);
    EXPECT_EQ(out.abandon(), 0);
    EXPECT_EQ(QelGetFile(path), before);

    // The temporary is the one made exclusively beside the target (a regular file, not a link
    // followed), and the target is the only file left.
    ASSERT_EQ(out.open(path.c_str(), "w"), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mScratch.Path())) {
        names.push_back(entry.path().filename().string());
        EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << names.back();
    }
    ASSERT_EQ(names.size(), 2u);
    const std::string temporary = names[0] == "data.mc" ? names[1] : names[0];
    EXPECT_EQ(temporary.rfind(".data.mc.", 0), 0u) << temporary;
    ASSERT_EQ(out.beginGroup(out.groupTag(0), qzTagFromString("CACH")), 0);
    ASSERT_EQ(out.endGroup(), 0);
    ASSERT_EQ(out.close(), 0);
    EXPECT_FALSE(Exists(mScratch / temporary));
    EXPECT_NE(in.open((mScratch / "missing.mc").c_str(), "r"), 0);
    EXPECT_EQ(in.open(path.c_str(), "x"), kIffBadName);
}

} // namespace
