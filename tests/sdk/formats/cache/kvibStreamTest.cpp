// KVIB streams of both flavours: what a name opens (prefixes, drives, standard and memory streams,
// descriptors, commands through cat and cp), file reads, writes and seeks through the write
// buffer, pushback on pipes, lines, reopening, and the open-stream list used from two threads.
#include "../../core/QelFileTestSupport.h"

#include "sdk/formats/cache/components/iff/KVIB/kvibChunk.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibStream.h"
#include "sdk/formats/cache/components/iff/KVIB8/kvibStream8.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

template <typename Flavour> class KvibStreamTest : public QelScratchFileTest {
protected:
    static constexpr bool W = Flavour::value;
    using S = KvibStreamT<W>;
    using Size = typename S::Size;

    static S* Open(const std::string& name, const char* mode) { return kvibOpenSizedT<W>(name.c_str(), mode, sizeof(S)); }
    static std::string ReadAll(S* s)
    {
        std::string text;
        char buffer[64];
        for (Size n; (n = kvibReadT<W>(s, buffer, Size(sizeof buffer))) > 0;) text.append(buffer, size_t(n));
        return text;
    }
};

using Flavours = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(KvibStreamTest, Flavours);

TYPED_TEST(KvibStreamTest, NamesOpenWhatTheirPrefixSays)
{
    constexpr bool W = TestFixture::W;
    const std::string file = this->Put("data.txt", "hello\nworld\n");
    const int baseline = kvibOpenStreamCount();
    struct Case {
        std::string name;
        const char* mode;
        int error;            // 0: opens
        std::string content;  // read when it opens for reading
    } cases[] = {
        {file, "r", 0, "hello\nworld\n"},
        {"xy:" + file, "r", 0, "hello\nworld\n"},          // no driver "xy": the path is the file
        {"mmap:" + file, "r", 0, "hello\nworld\n"},
        {"pipe:cat " + file, "r", 0, "hello\nworld\n"},
        {"|cat " + file, "r", 0, "hello\nworld\n"},
        {"C:\\cache\\a.mc", "r", kKvibErrorSystem, ""},     // a drive, no prefix: a missing file
        {this->mScratch / "a:b", "r", kKvibErrorSystem, ""}, // a colon after a separator is the file's
        {this->mScratch.Path(), "r", kKvibErrorNotRegular, ""},
        {"pipe:true", "r", kKvibErrorSystem, ""},            // a command that writes nothing
        {"pipe:cat " + file + " | cat", "r", kKvibErrorSystem, ""},
        {"pipe:no-such-program-here", "r", kKvibErrorSystem, ""},
        {"fd:x", "r", kKvibErrorBadName, ""},
        {"mem:12,x", "r", kKvibErrorBadName, ""},
        {"", "r", kKvibErrorBadName, ""},
        {file, "a", kKvibErrorBadName, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = TestFixture::Open(c.name, c.mode);
        if (c.error) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(kvibGetError(), c.error);
            continue;
        }
        ASSERT_NE(s, nullptr) << kvibGetError();
        EXPECT_EQ(TestFixture::ReadAll(s), c.content);
        EXPECT_EQ(kvibCloseT<W>(s), 0);
    }
    EXPECT_EQ(kvibOpenStreamCount(), baseline);

    // Memory: a block of the caller's, with or without a size.
    char block[8] = "abcdefg";
    const std::string address = std::to_string(reinterpret_cast<uintptr_t>(block));
    auto* sized = TestFixture::Open("mem:" + address + ",4", "w");
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->size, 4);
    EXPECT_EQ(kvibWriteT<W>(sized, "XY", 2), 2);
    EXPECT_EQ(kvibWriteT<W>(sized, "ZZZ", 3), 0); // past the block
    EXPECT_EQ(kvibGetError(), kKvibErrorBeyond);
    kvibCloseT<W>(sized);
    EXPECT_STREQ(block, "XYcdefg");
    auto* open = TestFixture::Open("mem:" + address, "r");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->size, -16);
    EXPECT_EQ(kvibSeekT<W>(open, 0, 2), kKvibErrorUnknownEnd);
    kvibCloseT<W>(open);
}

TYPED_TEST(KvibStreamTest, FilesWriteThroughTheBufferSeekAndReadBack)
{
    constexpr bool W = TestFixture::W;
    using Size = typename TestFixture::Size;
    const std::string path = this->mScratch / "out.bin";
    auto* out = TestFixture::Open(path, "w");
    ASSERT_NE(out, nullptr);
    const std::string thousand(1000, 'a'), three(300, 'b');
    EXPECT_EQ(kvibWriteT<W>(out, thousand.data(), Size(1000)), 1000);
    EXPECT_EQ(kvibSeekT<W>(out, 0, 0), 0);
    EXPECT_EQ(kvibWriteT<W>(out, three.data(), Size(300)), 300);
    EXPECT_EQ(out->extent, 1000);
    EXPECT_EQ(kvibSeekT<W>(out, -10, 2), 0);
    EXPECT_EQ(kvibPutStringT<W>(out, "line one\n"), 0);
    EXPECT_EQ(kvibCloseT<W>(out), 0);
    EXPECT_EQ(QelGetFile(path), three + std::string(690, 'a') + "line one\n" + "a");

    auto* in = TestFixture::Open(path, "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->size, 1000);
    char got[4] = {};
    EXPECT_EQ(kvibSeekT<W>(in, 990, 0), 0);
    char line[32];
    ASSERT_NE(kvibGetLineT<W>(in, line, int(sizeof line)), nullptr);
    EXPECT_STREQ(line, "line one\n");
    EXPECT_EQ(kvibReadT<W>(in, got, 3), 1); // one byte is left
    EXPECT_EQ(kvibSeekT<W>(in, 100, 1), kKvibErrorSystem); // a short hop reads, and the file ends
    EXPECT_EQ(kvibSeekT<W>(in, 299, 0), 0);
    EXPECT_EQ(kvibReadT<W>(in, got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "ba");
    EXPECT_EQ(kvibUnreadT<W>(in, got, 2), 2);
    EXPECT_EQ(in->position, 299);
    const uint8_t* direct = kvibReadDirectT<W>(in, 2);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(direct), 2), "ba");
    EXPECT_EQ(kvibReadDirectT<W>(in, 1000), nullptr);
    EXPECT_EQ(kvibGetError(), kKvibErrorBadLength);
    // Reopened with its own name for reading: rewound, the same object.
    EXPECT_EQ(kvibReopenT<W>(nullptr, "r", in), in);
    EXPECT_EQ(in->position, 0);
    EXPECT_EQ(kvibCloseT<W>(in), 0);
}

TYPED_TEST(KvibStreamTest, PipesRunTheirCommandAndTakeBytesBack)
{
    constexpr bool W = TestFixture::W;
    const std::string source = this->Put("source.txt", std::string(2000, 'x') + "end");
    auto* in = TestFixture::Open("pipe:cat " + source, "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->size, -16);
    EXPECT_EQ(kvibSeekT<W>(in, 1500, 0), 0); // forwards: read and dropped
    EXPECT_EQ(kvibSeekT<W>(in, 10, 0), kKvibErrorBackwards);
    char tail[3];
    EXPECT_EQ(kvibReadT<W>(in, tail, 3), 3);
    EXPECT_EQ(kvibUnreadT<W>(in, "abc", 3), 3);
    EXPECT_EQ(in->position, 1500);
    const std::string rest = TestFixture::ReadAll(in);
    EXPECT_EQ(rest.substr(0, 4), "abcx");
    EXPECT_EQ(rest.size(), 2003u - 1500u);
    EXPECT_EQ(kvibCloseT<W>(in), 0);

    // Writing: closing lets the command finish and waits for it.
    const std::string copy = this->mScratch / "copy.txt";
    auto* out = TestFixture::Open("pipe:cp /dev/stdin " + copy, "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(kvibPutStringT<W>(out, "through cp\n"), 0);
    EXPECT_EQ(kvibCloseT<W>(out), 0);
    EXPECT_EQ(QelGetFile(copy), "through cp\n");
}

// Unseekable "r+" input is read from a temporary copy (a C stream or a memory image, per the
// copy policy, or no copy at all), so it seeks backwards; unseekable "w+" output goes to a
// temporary file whose chunk sizes are patched, handed whole to the destination at the close.
TYPED_TEST(KvibStreamTest, UnseekableUpdateStreamsGoThroughTemporaryFiles)
{
    constexpr bool W = TestFixture::W;
    const std::string content = std::string(20000, 'x') + "end";
    const std::string source = this->Put("source.txt", content);
    struct Case {
        int option; // kvibSetOption(1, option)
        bool copied;
        bool image;
    };
    for (const Case& c : {Case{0, false, false}, Case{2, true, false}, Case{1, true, true}}) {
        SCOPED_TRACE(c.option);
        kvibSetOption(1, c.option);
        auto* in = TestFixture::Open("pipe:cat " + source, "r+");
        ASSERT_NE(in, nullptr) << kvibGetError();
        EXPECT_EQ((in->flags & kKvibTemporaryCopy) != 0, c.copied);
        EXPECT_EQ((in->flags & kKvibMemoryImage) != 0, c.image);
        if (c.copied) {
            EXPECT_EQ(in->size, typename TestFixture::Size(content.size()));
            char head[3];
            ASSERT_EQ(kvibSeekT<W>(in, typename TestFixture::Size(content.size() - 3), 0), 0);
            ASSERT_EQ(kvibReadT<W>(in, head, 3), 3);
            EXPECT_EQ(std::string(head, 3), "end");
            ASSERT_EQ(kvibSeekT<W>(in, 0, 0), 0); // backwards, which the pipe could not do
        } else {
            EXPECT_EQ(in->size, -16);
        }
        EXPECT_EQ(TestFixture::ReadAll(in), content);
        EXPECT_EQ(kvibCloseT<W>(in), 0);
    }
    kvibSetOption(1, 1);

    // The same group written to a file and to a command through "w+": the same bytes, its size
    // patched in place rather than closed by an end chunk.
    auto write = [](typename TestFixture::S* out) {
        EXPECT_EQ(kvibBeginGroupT(out, kvibTag('F', 'O', 'R', '4'), kvibTag('T', 'E', 'S', 'T')), 0);
        EXPECT_EQ(kvibWriteChunkT(out, kvibTag('D', 'A', 'T', 'A'), 3, "abc"), 0);
        EXPECT_EQ(kvibEndGroupT(out), 0);
        EXPECT_EQ(kvibCloseT<W>(out), 0);
    };
    const std::string plain = this->mScratch / "plain.iff", piped = this->mScratch / "piped.iff";
    auto* file = TestFixture::Open(plain, "w");
    ASSERT_NE(file, nullptr);
    write(file);
    auto* out = TestFixture::Open("pipe:cp /dev/stdin " + piped, "w+");
    ASSERT_NE(out, nullptr) << kvibGetError();
    EXPECT_EQ(out->flags & kKvibUnseekable, 0u);
    write(out);
    EXPECT_EQ(QelGetFile(piped), QelGetFile(plain));
    EXPECT_EQ(QelGetFile(piped).find("GEND"), std::string::npos);

    // Reopening hands the output over as closing does.
    const std::string again = this->mScratch / "again.txt";
    out = TestFixture::Open("pipe:cp /dev/stdin " + again, "w+");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(kvibPutStringT<W>(out, "kept"), 0);
    auto* in = kvibReopenT<W>(plain.c_str(), "r", out);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(kvibCloseT<W>(in), 0);
    EXPECT_EQ(QelGetFile(again), "kept");
}

TEST(KvibStreams, TheOpenListHoldsUnderTwoThreads)
{
    const int baseline = kvibOpenStreamCount();
    char block[16] = {};
    const std::string name = "mem:" + std::to_string(reinterpret_cast<uintptr_t>(block)) + ",16";
    auto churn = [&name] {
        for (int i = 0; i < 500; ++i) {
            KvibStream* a = kvibOpen(name.c_str(), "r");
            KvibStream8* b = kvibOpen8(name.c_str(), "r");
            kvibClose(a);
            kvibClose8(b);
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(kvibOpenStreamCount(), baseline);
}

TEST(KvibStreams, OptionsModesAndRetries)
{
    EXPECT_EQ(kvibModeKind("r+"), 1);
    EXPECT_EQ(kvibModeKind("w"), 2);
    EXPECT_EQ(kvibModeKind("a"), 0);
    EXPECT_EQ(kvibModeKind(nullptr), 0);
    EXPECT_EQ(kvibSetReadRetries(-3), 0);
    const int before = kvibGetOptions();
    kvibSetOption(1, 0);
    EXPECT_EQ(kvibGetOptions() & 0xf0, 0xf0);
    kvibSetOption(1, 2);
    EXPECT_EQ(kvibGetOptions() & 0xf0, 0x10);
    kvibSetOption(3, 0);
    EXPECT_EQ(kvibGetOptions() & 0x200, 0x200);
    kvibSetOption(3, 1);
    EXPECT_EQ(kvibGetOptions() & 0x200, 0);
    kvibSetOption(1, 1);
    EXPECT_EQ(kvibGetOptions(), before & ~0xf0);
    EXPECT_FALSE(kvibIsTerminal("fd:-1"));
    EXPECT_FALSE(kvibIsTerminal("mem:1,2"));
}

TYPED_TEST(KvibStreamTest, FiltersStandBetweenAStreamAndItsData)
{
    constexpr bool W = TestFixture::W;
    // A file hands the command its own descriptor, from where the stream stands.
    const std::string file = this->Put("filtered.txt", "skip:kept");
    auto* plain = TestFixture::Open(file, "r");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(kvibSeekT<W>(plain, 5, 0), 0);
    plain = kvibOpenPipeStreamT<W>("cat", "r", plain, true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(TestFixture::ReadAll(plain), "kept");
    EXPECT_EQ(kvibCloseT<W>(plain), 0);

    // Memory is fed to the command, and the command's output drained into memory, by pumps.
    char source[] = "hello";
    const std::string in = "mem:" + std::to_string(reinterpret_cast<uintptr_t>(source)) + ",5";
    auto* fed = kvibOpenPipeStreamT<W>("cat", "r", TestFixture::Open(in, "r"), true);
    ASSERT_NE(fed, nullptr);
    EXPECT_EQ(TestFixture::ReadAll(fed), "hello");
    EXPECT_EQ(kvibCloseT<W>(fed), 0);
    char target[8] = {};
    const std::string out = "mem:" + std::to_string(reinterpret_cast<uintptr_t>(target)) + ",7";
    auto* drained = kvibOpenPipeStreamT<W>("tr a-z A-Z", "w", TestFixture::Open(out, "w"), true);
    ASSERT_NE(drained, nullptr);
    EXPECT_EQ(kvibPutStringT<W>(drained, "shout"), 0);
    EXPECT_EQ(kvibCloseT<W>(drained), 0); // waits for the command and the pump
    EXPECT_STREQ(target, "SHOUT");

    // A command of its own, and one an interpreter would have to read.
    auto* own = kvibOpenPipeStreamT<W>(("cat " + file).c_str(), "r", nullptr, false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(TestFixture::ReadAll(own), "skip:kept");
    kvibCloseT<W>(own);
    EXPECT_EQ(kvibOpenPipeStreamT<W>("cat > x", "r", TestFixture::Open(file, "r"), true), nullptr);
    EXPECT_EQ(kvibGetError(), kKvibErrorSystem);
}

TEST(KvibStreams, UserBlocksAndMemoryUsage)
{
    char block[32] = {};
    const std::string name = "mem:" + std::to_string(reinterpret_cast<uintptr_t>(block)) + ",32";
    KvibStream8* s = kvibOpenSized8(name.c_str(), "r", sizeof(KvibStream8) + 64);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->userArea(), nullptr);
    size_t overhead = 0;
    EXPECT_EQ(kvibMemoryUsageT<true>(s, &overhead), 0u);
    EXPECT_EQ(overhead, sizeof(KvibStream8) + 64);
    // A user block's key is its value, the capacity it was made with.
    ASSERT_NE(kvibAllocBlock(100, &s->userBlocks), nullptr);
    EXPECT_EQ(kvibMemoryUsageT<true>(s, &overhead), 100u);
    EXPECT_EQ(overhead, sizeof(KvibStream8) + 64 + sizeof(KvibNode));
    EXPECT_EQ(kvibUserBlockUnsupportedT<true>(s, 100), kKvibErrorUnsupported);
    EXPECT_EQ(kvibFreeUserBlockT<true>(s, 100), 0);
    EXPECT_EQ(kvibFreeUserBlockT<true>(s, 100), 35);
    EXPECT_EQ(kvibUserBlockUnsupportedT<true>(s, 100), 35);
    kvibAllocBlock(16, &s->userBlocks); // freed with the stream
    EXPECT_EQ(kvibMemoryUsageT<true>(s, nullptr), 16u);
    EXPECT_GE(kvibMemoryUsageT<true>(nullptr, nullptr), 16u);
    kvibClose8(s);
}

// Plain opens take the name as a path and nothing else, and read only regular files; what a
// compressed file holds is read as it stands.
TYPED_TEST(KvibStreamTest, PlainFilesAreOnlyFiles)
{
    constexpr bool W = TestFixture::W;
    const std::string packed = this->Put("packed.Z", std::string("\x1f\x9d\x90raw", 6));
    const std::string empty = this->Put("empty.bin", "");
    struct Case {
        std::string name;
        int error;
        std::string content;
    } cases[] = {
        {packed, 0, std::string("\x1f\x9d\x90raw", 6)},
        {empty, 0, ""},
        {"stdin", kKvibErrorSystem, ""},                     // a file of that name, which is not there
        {"pipe:cat " + packed, kKvibErrorSystem, ""},
        {"mem:", kKvibErrorSystem, ""},
        {this->mScratch.Path(), kKvibErrorSystem, ""},       // like a missing file
        {"/dev/null", kKvibErrorSystem, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KvibStreamT<W>* s = kvibOpenFileT<W>(c.name.c_str(), "r");
        if (c.error) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(kvibGetError(), c.error);
            continue;
        }
        ASSERT_NE(s, nullptr) << kvibGetError();
        EXPECT_EQ(TestFixture::ReadAll(s), c.content);
        EXPECT_EQ(kvibCloseT<W>(s), 0);
    }
    // Written as named: no "compress" behind a ".Z" name.
    KvibStreamT<W>* out = kvibOpenFileT<W>(packed.c_str(), "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(kvibPutStringT<W>(out, "plain"), 0);
    EXPECT_EQ(kvibCloseT<W>(out), 0);
    EXPECT_EQ(QelGetFile(packed), "plain");
}

TYPED_TEST(KvibStreamTest, AnAdoptedHandleIsWrittenAndItsPathNeverOpened)
{
    constexpr bool W = TestFixture::W;
    // The path given names a link to another file: the bytes must reach the handle only.
    const std::string victim = this->Put("victim.txt", "untouched");
    const std::string link = this->mScratch / "named.mc";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    const std::string real = this->mScratch / "real.mc";
    std::FILE* file = std::fopen(real.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    KvibStreamT<W>* s = kvibAdoptFileT<W>(file, link.c_str(), "wb");
    ASSERT_NE(s, nullptr) << kvibGetError();
    EXPECT_EQ(kvibPutStringT<W>(s, "written"), 0);
    EXPECT_EQ(kvibCloseT<W>(s), 0);
    EXPECT_EQ(QelGetFile(real), "written");
    EXPECT_EQ(QelGetFile(victim), "untouched");
    // No handle is an error; a bad mode closes the handle handed over.
    EXPECT_EQ(kvibAdoptFileT<W>(nullptr, link.c_str(), "wb"), nullptr);
    const int before = kvibOpenStreamCount();
    EXPECT_EQ(kvibAdoptFileT<W>(std::fopen(real.c_str(), "rb"), real.c_str(), "q"), nullptr);
    EXPECT_EQ(kvibOpenStreamCount(), before);
}

TYPED_TEST(KvibStreamTest, AGrowingMemoryStreamKeepsWhatIsWritten)
{
    constexpr bool W = TestFixture::W;
    using Size = typename TestFixture::Size;
    auto* s = TestFixture::Open("mem:", "w+");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size, 0);
    const std::string many(70000, 'm');
    EXPECT_EQ(kvibWriteT<W>(s, "abc", 3), 3);
    EXPECT_EQ(kvibWriteT<W>(s, many.data(), Size(many.size())), Size(many.size()));
    EXPECT_EQ(kvibSeekT<W>(s, 1, 0), 0);
    EXPECT_EQ(kvibWriteT<W>(s, "Z", 1), 1);
    EXPECT_EQ(kvibSeekT<W>(s, 1, 2), kKvibErrorBeyond); // no seek past what was written
    Size size = 0;
    const uint8_t* data = kvibMemoryDataT<W>(s, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(size)), "aZc" + many);
    EXPECT_EQ(kvibSeekT<W>(s, 0, 0), 0);
    EXPECT_EQ(TestFixture::ReadAll(s), "aZc" + many);
    size_t overhead = 0;
    EXPECT_GE(kvibMemoryUsageT<W>(s, &overhead), many.size());
    // Its bytes cannot be drained into by a command while it grows.
    EXPECT_EQ(kvibOpenPipeStreamT<W>("cat", "w", s, true), nullptr);
    EXPECT_EQ(kvibGetError(), kKvibErrorBadName);
    EXPECT_EQ(kvibMemoryDataT<W>(nullptr, &size), nullptr);
}

} // namespace
