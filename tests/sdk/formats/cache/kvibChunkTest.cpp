// IFF chunks on KVIB streams of both flavours: groups written to files and pipes and read back,
// padding, the engine's result codes for hand-made bytes and misuse, and chunks resized in place.
#include "../../core/QelFileTestSupport.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/cache/components/iff/KVIB8/kvibChunk8.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

template <typename Flavour> class KvibChunkTest : public QelScratchFileTest {
protected:
    static constexpr bool W = Flavour::value;
    using S = KvibStreamT<W>;
    using Size = typename S::Size;
    static constexpr size_t kHeader = W ? 16 : 8;

    static S* Open(const std::string& name, const char* mode) { return kvibOpenSizedT<W>(name.c_str(), mode, sizeof(S)); }
    static S* OpenMemory(std::string& bytes, const char* mode)
    {
        return Open("mem:" + std::to_string(reinterpret_cast<uintptr_t>(bytes.data())) + "," + std::to_string(bytes.size()), mode);
    }
    static std::string BigEndian(uint64_t value, size_t width)
    {
        std::string out(width, '\0');
        for (size_t i = 0; i < width; ++i) out[i] = char(value >> (8 * (width - 1 - i)));
        return out;
    }
    // A chunk header of this flavour; sizes above 32 bits keep their top bit in both widths.
    static std::string Header(const char* tag, uint64_t size)
    {
        if (!W) return std::string(tag, 4) + BigEndian(size, 4);
        if (size >= 0x80000000u && size <= 0x80000003u) size = (size & 0xF) | 0x8000000000000000ull;
        return std::string(tag, 4) + std::string(4, '\0') + BigEndian(size, 8);
    }
    static uint64_t SizeAt(const std::string& bytes, size_t headerStart)
    {
        uint64_t value = 0;
        for (size_t i = headerStart + kHeader - (W ? 8 : 4); i < headerStart + kHeader; ++i) value = value << 8 | uint8_t(bytes[i]);
        return value;
    }
};

using Flavours = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(KvibChunkTest, Flavours);

constexpr int32_t kTest = kvibTag('T', 'E', 'S', 'T');
constexpr int32_t kData = kvibTag('D', 'A', 'T', 'A');

// Writes FOR4 TEST { DATA "abc", LIS4 ITEM { PRO4 ITEM { DATA "xyzw" } } } and reads it back.
template <bool W> int WriteSample(KvibStreamT<W>* s)
{
    int r = kvibBeginGroupT(s, kvibTag('F', 'O', 'R', '4'), kTest);
    if (!r) r = kvibWriteChunkT(s, kData, 3, "abc");
    if (!r) r = kvibBeginGroupT(s, kvibTag('L', 'I', 'S', '4'), kvibTag('I', 'T', 'E', 'M'));
    if (!r) r = kvibBeginGroupT(s, kvibTag('P', 'R', 'O', '4'), kvibTag('I', 'T', 'E', 'M'));
    if (!r) r = kvibWriteChunkWithPrefixT(s, kData, 2, "zw", kvibTag('x', 'y', 'x', 'y'));
    if (!r) r = kvibEndGroupT(s);
    if (!r) r = kvibEndGroupT(s);
    if (!r) r = kvibEndGroupT(s);
    return r;
}

template <bool W> void ExpectSample(KvibStreamT<W>* s)
{
    using Size = typename KvibStreamT<W>::Size;
    int32_t tag = 0, type = 0;
    Size size = 0;
    ASSERT_EQ(kvibEnterGroupT(s, &tag, &type), 0);
    EXPECT_EQ(tag, kvibTag('F', 'O', 'R', '4'));
    EXPECT_EQ(type, kTest);
    const uint8_t* data = kvibReadChunkT(s, &tag, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(size)), "abc");
    ASSERT_EQ(kvibEnterGroupT(s, &tag, &type), 0);
    EXPECT_EQ(tag, kvibTag('L', 'I', 'S', '4'));
    ASSERT_EQ(kvibEnterGroupT(s, &tag, &type), 0);
    EXPECT_EQ(tag, kvibTag('P', 'R', 'O', '4'));
    void* copy = kvibReadChunkDataT(s, &tag, &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(copy), size_t(size)), "xyxyzw");
    QelFree(copy);
    EXPECT_EQ(kvibReadChunkHeaderT(s, &tag, &size), kKvibChunkEnd);
    EXPECT_EQ(kvibLeaveGroupT(s), 0);
    EXPECT_EQ(kvibReadChunkHeaderT(s, &tag, &size), kKvibChunkEnd);
    EXPECT_EQ(kvibLeaveGroupT(s), 0);
    EXPECT_EQ(kvibLeaveGroupT(s), 0);
    EXPECT_EQ(kvibEnterGroupT(s, &tag, &type), kKvibChunkEnd); // end of input
}

TYPED_TEST(KvibChunkTest, NestedGroupsOnFilesGetTheirSizesAndReadBack)
{
    constexpr bool W = TestFixture::W;
    const std::string path = this->Put("a.iff", "");
    auto* out = TestFixture::Open(path, "w");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(WriteSample<W>(out), 0);
    ASSERT_EQ(kvibCloseT(out), 0);
    const std::string bytes = QelGetFile(path);
    const size_t h = TestFixture::kHeader;
    // DATA "abc" padded to 4; the prefixed chunk holds 6 bytes padded to 8; no GEND on a file.
    const size_t pro = 4 + h + 6 + 2;
    const size_t lis = 4 + h + pro;
    const size_t form = 4 + h + 4 + h + lis;
    EXPECT_EQ(TestFixture::SizeAt(bytes, 0), form);
    EXPECT_EQ(TestFixture::SizeAt(bytes, 4 + h), 3u);
    EXPECT_EQ(TestFixture::SizeAt(bytes, 4 + h + h + 4), lis);
    EXPECT_EQ(bytes.size(), h + form);
    EXPECT_EQ(bytes.find("GEND"), std::string::npos);
    auto* in = TestFixture::Open(path, "r");
    ASSERT_NE(in, nullptr);
    ExpectSample<W>(in);
    kvibCloseT(in);
}

TYPED_TEST(KvibChunkTest, ClosingEndsOpenGroupsWithTheirSizes)
{
    using Size = typename TestFixture::Size;
    const std::string path = this->Put("open.iff", "");
    auto* out = TestFixture::Open(path, "w");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(kvibBeginGroupT(out, kvibTag('F', 'O', 'R', '4'), kTest), 0);
    ASSERT_EQ(kvibBeginGroupT(out, kvibTag('F', 'O', 'R', '4'), kTest), 0);
    ASSERT_EQ(kvibBeginChunkT(out, kData, Size(-1)), 0);
    ASSERT_EQ(kvibWriteChunkBytesT(out, "abcdef", Size(6)), 6);
    ASSERT_EQ(kvibCloseT(out), 0);
    const std::string bytes = QelGetFile(path);
    const size_t h = TestFixture::kHeader;
    const size_t padded = 8; // six bytes of unknown size pad to 4 (narrow) or 8 (wide)
    EXPECT_EQ(TestFixture::SizeAt(bytes, 2 * h + 8), 6u);
    EXPECT_EQ(TestFixture::SizeAt(bytes, h + 4), 4 + h + padded);
    EXPECT_EQ(TestFixture::SizeAt(bytes, 0), 4 + h + 4 + h + padded);
    EXPECT_EQ(bytes.size(), 3 * h + 8 + padded);
}

TYPED_TEST(KvibChunkTest, GroupsOnPipesEndWithAnEndChunk)
{
    constexpr bool W = TestFixture::W;
    const std::string path = this->Put("p.iff", "");
    auto* out = TestFixture::Open("pipe:cp /dev/stdin " + path, "w");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(WriteSample<W>(out), 0);
    ASSERT_EQ(kvibCloseT(out), 0);
    const std::string bytes = QelGetFile(path);
    ASSERT_GE(bytes.size(), TestFixture::kHeader);
    EXPECT_EQ(bytes.substr(0, TestFixture::kHeader), TestFixture::Header("FOR4", 0x80000002u));
    const std::string gend = TestFixture::Header("GEND", 0);
    EXPECT_EQ(bytes.substr(bytes.size() - TestFixture::kHeader), gend);
    size_t ends = 0;
    for (size_t at = bytes.find(gend); at != std::string::npos; at = bytes.find(gend, at + 1)) ++ends;
    EXPECT_EQ(ends, 3u);
    auto* in = TestFixture::Open(path, "r");
    ASSERT_NE(in, nullptr);
    ExpectSample<W>(in);
    kvibCloseT(in);
}

TYPED_TEST(KvibChunkTest, ChunksArePaddedToTheGroupsAlignment)
{
    struct Case { const char* group; size_t padding; };
    for (const Case& c : {Case{"FORM", 1}, Case{"FOR4", 1}, Case{"FOR8", 5}}) {
        SCOPED_TRACE(c.group);
        std::string block(128, '\x55');
        auto* s = TestFixture::OpenMemory(block, "w");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(kvibBeginGroupT(s, kvibTag(c.group[0], c.group[1], c.group[2], c.group[3]), kTest), 0);
        ASSERT_EQ(kvibWriteChunkT(s, kData, 3, "abc"), 0);
        EXPECT_EQ(size_t(s->position), TestFixture::kHeader + 4 + TestFixture::kHeader + 3 + c.padding);
        EXPECT_EQ(block.substr(TestFixture::kHeader * 2 + 4 + 3, c.padding), std::string(c.padding, '\0'));
        ASSERT_EQ(kvibEndGroupT(s), 0);
        EXPECT_EQ(TestFixture::SizeAt(block, 0), 4 + TestFixture::kHeader + 3 + c.padding);
        kvibCloseT(s);
    }
}

TYPED_TEST(KvibChunkTest, HandMadeBytesGiveTheirResultCodes)
{
    using F = TestFixture;
    const auto h = [](const char* tag, uint64_t size) { return F::Header(tag, size); };
    const size_t hs = F::kHeader;
    struct Case {
        const char* what;
        std::string bytes;
        int groups;   // groups entered before the header read
        int expected; // result of reading the next header
    };
    const std::vector<Case> cases = {
        {"unknown group width", h("FOR5", 4) + "TEST", 0, kKvibBadGroupWidth},
        {"CATX is a data chunk, not allowed on top", h("CATX", 0), 0, kKvibTopLevel},
        {"data chunk on top", h("DATA", 0), 0, kKvibTopLevel},
        {"PROP at the top", h("PRO4", 4) + "TEST", 0, kKvibTopLevel},
        {"unknown size outside the allowed values", h("FOR4", F::W ? 0x9000000000000000ull : 0x90000000u) + "TEST", 0, kKvibTopLevel},
        {"PROP inside a FORM", h("FOR4", 4 + hs + 4) + "TEST" + h("PRO4", 4) + "ITEM", 1, kKvibPropOutsideList},
        {"INCL", h("FOR4", 4 + hs) + "TEST" + h("INCL", 0), 1, kKvibErrorUnsupported},
        {"PATH", h("FOR4", 4 + hs) + "TEST" + h("PATH", 0), 1, kKvibErrorUnsupported},
        {"chunk larger than its group", h("FOR4", 4 + hs + 4) + "TEST" + h("DATA", 8) + "abcdefgh", 1, kKvibErrorBadLength},
        {"huge chunk in a group of unknown size", h("FOR4", 0) + "TEST" + h("DATA", 0x7FFFFFF0u), 1, kKvibErrorBadLength},
        {"no room for a header", h("FOR4", 8) + "TEST" + "abcd", 1, kKvibNoRoomForHeader},
        {"group end where the size says otherwise", h("FOR4", 4 + hs + 8) + "TEST" + h("GEND", 0) + std::string(8, '\0'), 1,
         kKvibGroupSizeMismatch},
        {"group end fixes a zero size", h("FOR4", 0) + "TEST" + h("GEND", 0), 1, kKvibChunkEnd},
        {"end of the group", h("FOR4", 4) + "TEST", 1, kKvibChunkEnd},
        {"truncated header on top is the end of input", std::string("FOR"), 0, kKvibChunkEnd},
        {"group header", h("FOR4", 4) + "TEST", 0, kKvibGroupHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        auto* s = F::OpenMemory(bytes, "r");
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < c.groups; ++i) ASSERT_EQ(kvibEnterGroupT(s, nullptr, nullptr), 0);
        int32_t tag = 0;
        typename F::Size size = 0;
        EXPECT_EQ(kvibReadChunkHeaderT(s, &tag, &size), c.expected);
        if (c.expected > 1 && c.expected != kKvibGroupHeader) {
            EXPECT_EQ(kvibGetError(), c.expected);
            // A failing read leaves the stream where it was: the same answer again.
            EXPECT_EQ(kvibReadChunkHeaderT(s, &tag, &size), c.expected);
        }
        kvibCloseT(s);
    }
}

// Frame, group and shape chunks whose sizes do not hold are read up to the next such tag at the
// group's alignment, or to the end of the group; sizes that hold are kept, other chunks still fail.
TYPED_TEST(KvibChunkTest, FrameChunksWhoseSizesDoNotHoldAreMeasured)
{
    using F = TestFixture;
    const auto h = [](const char* tag, uint64_t size) { return F::Header(tag, size); };
    const auto group = [&](const std::string& contents) { return h("FOR4", 4 + contents.size()) + "TEST" + contents; };
    struct Case {
        const char* what;
        std::string bytes;
        std::string chunks;
    };
    const std::vector<Case> cases = {
        {"an oversized frame ends at the next frame", group(h("FRAM", 0x7FFFFFF0u) + "abcdefgh" + h("FRAM", 8) + "ijklmnop"),
         "FRAM:abcdefgh FRAM:ijklmnop end"},
        {"a shape of unknown size takes the rest of its group", group(h("SHAP", 0x80000001u) + "abcdefgh"), "SHAP:abcdefgh end"},
        {"a size that holds is kept over a tag inside", group(h("GRUP", 8) + "GRUPabcd"), "GRUP:GRUPabcd end"},
        {"a tag off the alignment starts nothing", group(h("FRAM", 0x7FFFFFF0u) + "abFRAMgh"), "FRAM:abFRAMgh end"},
        {"other chunks keep the size check", group(h("DATA", 0x7FFFFFF0u) + "abcdefgh"), "error 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        auto* s = F::OpenMemory(bytes, "r");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(kvibEnterGroupT(s, nullptr, nullptr), 0);
        std::string chunks;
        for (int i = 0; i < 4; ++i) {
            int32_t tag = 0;
            typename F::Size size = 0;
            const uint8_t* data = kvibReadChunkT(s, &tag, &size);
            if (!data) {
                chunks += kvibGetError() ? "error " + std::to_string(kvibGetError()) : std::string("end");
                break;
            }
            chunks += F::BigEndian(uint32_t(tag), 4) + ":" + std::string(reinterpret_cast<const char*>(data), size_t(size)) + " ";
        }
        EXPECT_EQ(chunks, c.chunks);
        kvibCloseT(s);
    }
}

TYPED_TEST(KvibChunkTest, AZeroSizedGroupTakesItsSizeFromTheEndChunk)
{
    std::string bytes = TestFixture::Header("FOR4", 0) + "TEST" + TestFixture::Header("DATA", 2) + "ab" + std::string(2, '\0') +
                        TestFixture::Header("GEND", 0) + TestFixture::Header("FOR4", 4) + "NEXT";
    auto* s = TestFixture::OpenMemory(bytes, "r");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(kvibEnterGroupT(s, nullptr, nullptr), 0);
    const uint8_t* data = kvibReadChunkT(s, nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 2), "ab");
    EXPECT_EQ(kvibReadChunkHeaderT(s, nullptr, nullptr), kKvibChunkEnd);
    EXPECT_EQ(size_t(s->levels[0].size), size_t(s->position - s->levels[0].dataStart));
    ASSERT_EQ(kvibLeaveGroupT(s), 0);
    int32_t type = 0;
    ASSERT_EQ(kvibEnterGroupT(s, nullptr, &type), 0);
    EXPECT_EQ(type, kvibTag('N', 'E', 'X', 'T'));
    kvibCloseT(s);
}

TYPED_TEST(KvibChunkTest, MisuseWhileWritingGivesItsCode)
{
    constexpr bool W = TestFixture::W;
    using Size = typename TestFixture::Size;
    struct Case {
        const char* what;
        int (*run)(KvibStreamT<W>*);
        int expected;
    };
    const Case cases[] = {
        {"data chunk on top", [](KvibStreamT<W>* s) { return kvibBeginChunkT(s, kData, Size(4)); }, kKvibTopLevel},
        {"group type with its top bit", [](KvibStreamT<W>* s) { return kvibBeginGroupT(s, kvibTag('F', 'O', 'R', '4'), int32_t(0x80000000u)); },
         kKvibBadGroupType},
        {"PROP in a FORM",
         [](KvibStreamT<W>* s) {
             kvibBeginGroupT(s, kvibTag('F', 'O', 'R', '4'), kTest);
             return kvibBeginGroupT(s, kvibTag('P', 'R', 'O', '4'), kTest);
         },
         kKvibPropOutsideList},
        {"five bytes into four",
         [](KvibStreamT<W>* s) {
             kvibBeginGroupT(s, kvibTag('F', 'O', 'R', '4'), kTest);
             kvibBeginChunkT(s, kData, Size(4));
             return kvibWriteChunkBytesT(s, "abcde", Size(5)) == 4 ? kvibGetError() : -1;
         },
         kKvibErrorBeyond},
        {"ending eight after five",
         [](KvibStreamT<W>* s) {
             kvibBeginGroupT(s, kvibTag('F', 'O', 'R', '4'), kTest);
             kvibBeginChunkT(s, kData, Size(8));
             kvibWriteChunkBytesT(s, "abcde", Size(5));
             return kvibEndChunkT(s);
         },
         kKvibErrorBadLength},
        {"a second chunk while one is open",
         [](KvibStreamT<W>* s) {
             kvibBeginGroupT(s, kvibTag('F', 'O', 'R', '4'), kTest);
             kvibBeginChunkT(s, kData, Size(1));
             return kvibBeginChunkT(s, kData, Size(1));
         },
         kKvibChunkOpen},
        {"ending a group never begun", [](KvibStreamT<W>* s) { return kvibEndGroupT(s); }, kKvibNoGroup},
        {"in place inside a group of unknown size",
         [](KvibStreamT<W>* s) {
             kvibBeginGroupT(s, kvibTag('F', 'O', 'R', '4'), kTest);
             return kvibBeginChunkInPlaceT(s, kData, Size(4)) ? 0 : kvibGetError();
         },
         kKvibErrorBeyond},
        {"negative length", [](KvibStreamT<W>* s) { return kvibWriteChunkT(s, kData, Size(-1), "x"); }, kKvibErrorBadLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string block(256, '\0');
        auto* s = TestFixture::OpenMemory(block, "w");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(c.run(s), c.expected);
        EXPECT_EQ(kvibGetError(), c.expected);
        kvibAbandonT(s);
    }
}

TYPED_TEST(KvibChunkTest, ResizingInPlaceRewritesEveryEnclosingSize)
{
    using F = TestFixture;
    const size_t h = F::kHeader;
    // FOR4 TEST { FOR4 INNR { DATA "abcd" } } followed by spare room in the block.
    const std::string data = F::Header("DATA", 4) + "abcd";
    const std::string inner = F::Header("FOR4", 4 + data.size()) + "INNR" + data;
    const std::string file = F::Header("FOR4", 4 + inner.size()) + "TEST" + inner;
    std::string block = file + std::string(32, '\0');
    auto* s = F::OpenMemory(block, "r");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(kvibEnterGroupT(s, nullptr, nullptr), 0);
    ASSERT_EQ(kvibEnterGroupT(s, nullptr, nullptr), 0);
    ASSERT_EQ(kvibReadChunkHeaderT(s, nullptr, nullptr), 0);
    char two[2];
    ASSERT_EQ(kvibReadChunkBytesT(s, two, typename F::Size(2)), 2);
    uint8_t* gap = kvibResizeInPlaceT(s, typename F::Size(10));
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap, reinterpret_cast<uint8_t*>(block.data()) + s->position);
    // 10 grows to 12 in a 4-byte aligned group.
    EXPECT_EQ(F::SizeAt(block, 0), 4 + inner.size() + 12);
    EXPECT_EQ(F::SizeAt(block, h + 4), 4 + data.size() + 12);
    EXPECT_EQ(F::SizeAt(block, 2 * h + 8), 16u);
    EXPECT_EQ(block.substr(size_t(s->position) + 12, 2), "cd");
    std::memset(gap, 'x', 12);
    // And back: the gap closes and the sizes return.
    ASSERT_NE(kvibResizeInPlaceT(s, typename F::Size(-12)), nullptr);
    EXPECT_EQ(block.substr(0, file.size()), std::string(file).replace(3 * h + 8, 4, "abcd"));
    kvibCloseT(s);

    // A gap that would push chunk bytes past the block's end is refused.
    std::string tight = file;
    s = F::OpenMemory(tight, "r");
    ASSERT_EQ(kvibEnterGroupT(s, nullptr, nullptr), 0);
    EXPECT_EQ(kvibResizeInPlaceT(s, typename F::Size(4)), nullptr);
    EXPECT_EQ(kvibGetError(), kKvibErrorBeyond);
    EXPECT_EQ(tight, file);
    kvibCloseT(s);
}

TYPED_TEST(KvibChunkTest, InPlaceChunksFillMemoryAndFiles)
{
    constexpr bool W = TestFixture::W;
    using Size = typename TestFixture::Size;
    const std::string path = this->Put("in.iff", "");
    std::string block(64, '\x55');
    for (KvibStreamT<W>* s : {TestFixture::OpenMemory(block, "w"), TestFixture::Open(path, "w")}) {
        ASSERT_NE(s, nullptr);
        uint8_t* area = kvibBeginChunkInPlaceT(s, kvibTag('F', 'O', 'R', '4'), Size(8));
        ASSERT_NE(area, nullptr);
        std::memcpy(area, "TESTab", 6);
        ASSERT_EQ(kvibCommitChunkInPlaceT(s, Size(6)), 0);
        EXPECT_EQ(size_t(s->position), TestFixture::kHeader + 8);
        kvibCloseT(s);
    }
    const std::string expected = TestFixture::Header("FOR4", 6) + "TESTab" + std::string(2, '\0');
    EXPECT_EQ(block.substr(0, expected.size()), expected);
    EXPECT_EQ(QelGetFile(path), expected);
}

// The stream's own block ("mem:") grows under chunks written, chunks built in place and gaps
// opened in place, and its bytes are those a file would hold.
TYPED_TEST(KvibChunkTest, AGrowingMemoryStreamTakesWholeFiles)
{
    using F = TestFixture;
    constexpr bool W = F::W;
    using Size = typename F::Size;
    auto* s = F::Open("mem:", "w+");
    ASSERT_NE(s, nullptr);
    const std::string big(5000, 'q');
    ASSERT_EQ(kvibBeginGroupT(s, kvibTag('F', 'O', 'R', '4'), kvibTag('T', 'E', 'S', 'T')), 0);
    ASSERT_EQ(kvibWriteChunkT(s, kvibTag('B', 'I', 'G', ' '), Size(big.size()), big.data()), 0);
    uint8_t* area = kvibBeginChunkInPlaceT(s, kvibTag('P', 'L', 'C', 'E'), Size(3000));
    EXPECT_EQ(area, nullptr); // inside a group whose size is still open
    ASSERT_EQ(kvibEndGroupT(s), 0);
    area = kvibBeginChunkInPlaceT(s, kvibTag('F', 'O', 'R', '4'), Size(3000));
    ASSERT_NE(area, nullptr);
    std::memcpy(area, "PLCE", 4);
    std::memset(area + 4, 'p', 2996);
    ASSERT_EQ(kvibCommitChunkInPlaceT(s, Size(3000)), 0);
    Size size = 0;
    const uint8_t* data = kvibMemoryDataT<W>(s, &size);
    ASSERT_NE(data, nullptr);
    const std::string first = F::Header("FOR4", 4 + F::kHeader + big.size()) + "TEST" + F::Header("BIG ", big.size()) + big;
    const std::string second = F::Header("FOR4", 3000) + "PLCE" + std::string(2996, 'p');
    std::string bytes(reinterpret_cast<const char*>(data), size_t(size));
    EXPECT_EQ(bytes, first + second);

    // A gap opened inside the first group pushes the rest along and grows every size around it.
    ASSERT_EQ(kvibSeekT<W>(s, 0, 0), 0);
    ASSERT_EQ(kvibEnterGroupT(s, nullptr, nullptr), 0);
    ASSERT_EQ(kvibReadChunkHeaderT(s, nullptr, nullptr), 0);
    uint8_t* gap = kvibResizeInPlaceT(s, Size(8));
    ASSERT_NE(gap, nullptr);
    std::memset(gap, 'g', 8);
    data = kvibMemoryDataT<W>(s, &size);
    bytes.assign(reinterpret_cast<const char*>(data), size_t(size));
    EXPECT_EQ(bytes, F::Header("FOR4", 4 + F::kHeader + big.size() + 8) + "TEST" + F::Header("BIG ", big.size() + 8) +
                         std::string(8, 'g') + big + second);
    kvibCloseT(s);
}

} // namespace
