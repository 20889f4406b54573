// Cache data files: the frame-file example byte for byte, one-file caches of both flavours written
// and read back (time search forwards, backwards and missing), and hand-made files refused (no
// version chunk, counts that do not match their data, files of neither flavour).
#include "../../core/QelFileTestSupport.h"

#include "sdk/formats/cache/components/qz/qzCache/qzCacheFileIO.h"

#include <cstring>
#include <string>

namespace {

qzWString W(const std::string& text) { return qzWString(text.c_str(), 1); }

std::string Be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string FloatBe(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return Be32(bits);
}

std::string H4(const char* tag, uint32_t size) { return std::string(tag, 4) + Be32(size); }

class CacheFileIOTest : public QelScratchFileTest {};

TEST_F(CacheFileIOTest, AFrameFileMatchesTheExampleByteForByte)
{
    const std::string path = mScratch / "frame.mc";
    const float points[6] = {1.0f, 2.0f, 3.0f, -4.5f, 0.25f, 6.0f};
    {
        qzCacheFileIffIO out(qzCacheFileIO::kWrite, W("mcc"));
        EXPECT_EQ(std::string(out.extension().Utf8()), "mc");
        ASSERT_TRUE(out.open(W(path)));
        ASSERT_TRUE(out.writeHeader(W("0.1"), 250, 250));
        ASSERT_TRUE(out.beginTimeGroup());
        ASSERT_TRUE(out.writeChannelName(W("pts")));
        ASSERT_TRUE(out.writeFloatVectorArray(points, 2));
        ASSERT_TRUE(out.endTimeGroup());
        out.close();
    }
    std::string expected = H4("FOR4", 40) + "CACH" + H4("VRSN", 4) + std::string("0.1\0", 4) + H4("STIM", 4) +
                           Be32(250) + H4("ETIM", 4) + Be32(250) + H4("FOR4", 60) + "MYCH" + H4("CHNM", 4) +
                           std::string("pts\0", 4) + H4("SIZE", 4) + Be32(2) + H4("FVCA", 24);
    for (float f : points) expected += FloatBe(f);
    ASSERT_EQ(expected.size(), 116u);
    EXPECT_EQ(QelGetFile(path), expected);

    // Read back with the flavour taken from the file.
    qzCacheFileIffIO in(qzCacheFileIO::kRead, W("other"));
    ASSERT_TRUE(in.open(W(path)));
    EXPECT_EQ(std::string(in.version.Utf8()), "0.1");
    EXPECT_EQ(in.startTime, 250);
    EXPECT_EQ(in.endTime, 250);
    ASSERT_TRUE(in.enterNextTimeGroup());
    qzWString name;
    ASSERT_TRUE(in.readChannelName(name));
    EXPECT_EQ(std::string(name.Utf8()), "pts");
    ASSERT_EQ(in.readSize(), 2);
    float back[6] = {};
    ASSERT_TRUE(in.readFloatVectorArray(back, 2));
    EXPECT_EQ(std::memcmp(back, points, sizeof back), 0);
    EXPECT_FALSE(in.readChannelName(name));
}

TEST_F(CacheFileIOTest, OneFileCachesOfBothFlavoursReadBack)
{
    struct Case {
        const char* format;
        const char* extension;
        const char* firstTag;
    } cases[] = {{"mcc", "mc", "FOR4"}, {"mcx", "mcx", "FOR8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = mScratch / (std::string("walk.") + c.extension);
        {
            qzCacheFileIffIO out(qzCacheFileIO::kWrite, W(c.format));
            EXPECT_EQ(std::string(out.extension().Utf8()), c.extension);
            ASSERT_TRUE(out.open(W(path)));
            ASSERT_TRUE(out.writeHeader(W("0.1"), 0, 1));
            for (int32_t t : {250, 500, 750}) {
                const double weights[2] = {t * 0.5, -t * 0.25};
                const int32_t ids[3] = {t, t + 1, -t};
                const double vectors[3] = {1.0 * t, 2.0, 3.0};
                ASSERT_TRUE(out.beginTimeGroup());
                ASSERT_TRUE(out.writeTime(t));
                ASSERT_TRUE(out.writeChannelName(W("weights")));
                ASSERT_TRUE(out.writeDoubleArray(weights, 2));
                ASSERT_TRUE(out.writeChannelName(W("ids")));
                ASSERT_TRUE(out.writeInt32Array(ids, 3));
                ASSERT_TRUE(out.writeChannelName(W("dir")));
                ASSERT_TRUE(out.writeDoubleVectorArray(vectors, 1));
                ASSERT_TRUE(out.endTimeGroup());
            }
            out.close();
        }
        EXPECT_EQ(QelGetFile(path).substr(0, 4), c.firstTag);

        qzCacheFileIffIO in(qzCacheFileIO::kRead, W("?"));
        ASSERT_TRUE(in.open(W(path)));
        EXPECT_EQ(in.startTime, 0);
        EXPECT_EQ(in.endTime, 1);
        // Forwards, then back (one reopen), then a time that is not there.
        for (int32_t t : {500, 750, 250}) {
            SCOPED_TRACE(t);
            ASSERT_TRUE(in.findTimeGroup(t));
            ASSERT_TRUE(in.findChannel(W("ids")));
            ASSERT_EQ(in.readSize(), 3);
            int32_t ids[3] = {};
            ASSERT_TRUE(in.readInt32Array(ids, 3));
            EXPECT_EQ(ids[0], t);
            EXPECT_EQ(ids[2], -t);
            ASSERT_TRUE(in.findChannel(W("dir")));
            ASSERT_EQ(in.readSize(), 1);
            double dir[3] = {};
            ASSERT_TRUE(in.readDoubleVectorArray(dir, 1));
            EXPECT_EQ(dir[0], double(t));
            EXPECT_FALSE(in.findChannel(W("weights"))); // already passed in this group
            ASSERT_TRUE(in.leaveTimeGroup());
        }
        EXPECT_FALSE(in.findTimeGroup(600));
        // A count one short fails and leaves the data alone.
        ASSERT_TRUE(in.findTimeGroup(250));
        ASSERT_TRUE(in.findChannel(W("weights")));
        ASSERT_EQ(in.readSize(), 2);
        double one[1] = {42.0};
        EXPECT_FALSE(in.readDoubleArray(one, 1));
        EXPECT_EQ(one[0], 42.0);
        in.close();

        // Appending adds a time group after the last one.
        {
            qzCacheFileIffIO more(qzCacheFileIO::kAppend, W(c.format));
            ASSERT_TRUE(more.open(W(path)));
            const float late[1] = {9.5f};
            ASSERT_TRUE(more.beginTimeGroup());
            ASSERT_TRUE(more.writeTime(1000));
            ASSERT_TRUE(more.writeChannelName(W("late")));
            ASSERT_TRUE(more.writeFloatArray(late, 1));
            ASSERT_TRUE(more.endTimeGroup());
        }
        ASSERT_TRUE(in.open(W(path)));
        ASSERT_TRUE(in.findTimeGroup(1000));
        ASSERT_TRUE(in.findChannel(W("late")));
        ASSERT_EQ(in.readSize(), 1);
        float late = 0;
        ASSERT_TRUE(in.readFloatArray(&late, 1));
        EXPECT_EQ(late, 9.5f);
        ASSERT_TRUE(in.findTimeGroup(750));
    }
}

// Hand-made frame files: a header, then one time group with a record of the given chunks.
std::string FrameFile(const std::string& headerChunks, const std::string& record)
{
    return H4("FOR4", uint32_t(4 + headerChunks.size())) + "CACH" + headerChunks +
           H4("FOR4", uint32_t(4 + record.size())) + "MYCH" + record;
}

TEST_F(CacheFileIOTest, HandMadeFilesAreRefusedWhereTheyDoNotHold)
{
    const std::string goodHeader =
        H4("VRSN", 4) + std::string("0.1\0", 4) + H4("STIM", 4) + Be32(0) + H4("ETIM", 4) + Be32(0);
    const std::string name = H4("CHNM", 4) + std::string("pts\0", 4);
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        int32_t size; // readSize of the first record
    } cases[] = {
        {"good", FrameFile(goodHeader, name + H4("SIZE", 4) + Be32(1) + H4("FBCA", 4) + FloatBe(2.0f)), true, 1},
        {"no version", FrameFile(H4("STIM", 4) + Be32(0) + H4("ETIM", 4) + Be32(0), ""), false, 0},
        {"count past the data", FrameFile(goodHeader, name + H4("SIZE", 4) + Be32(1000000) + H4("FBCA", 4) + FloatBe(2.0f)),
         true, 0},
        {"negative count", FrameFile(goodHeader, name + H4("SIZE", 4) + Be32(0xFFFFFFFFu) + H4("FBCA", 4) + FloatBe(1.0f)),
         true, 0},
        {"count without data", FrameFile(goodHeader, name + H4("SIZE", 4) + Be32(7)), true, 0},
        {"neither flavour", "FORMxxxx", false, 0},
        {"too short", "FO", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = mScratch / "hand.mc";
        QelPutFile(path, c.bytes);
        qzCacheFileIffIO in(qzCacheFileIO::kRead, W(""));
        ASSERT_EQ(in.open(W(path)), c.opens);
        qzCacheFileIffIO memory(qzCacheFileIO::kRead, W(""));
        EXPECT_EQ(memory.openMemory(c.bytes.data(), c.bytes.size()), c.opens);
        if (!c.opens) continue;
        ASSERT_TRUE(in.enterNextTimeGroup());
        ASSERT_TRUE(in.findChannel(W("pts")));
        EXPECT_EQ(in.readSize(), c.size);
    }
    qzCacheFileIffIO none(qzCacheFileIO::kRead, W("mcc"));
    EXPECT_FALSE(none.open(W("")));
    EXPECT_FALSE(none.open(W(mScratch / "missing.mc")));
    EXPECT_FALSE(none.readHeader());
    EXPECT_TRUE(none.writeChannelName(W("x")));
    EXPECT_FALSE(none.writeFloatArray(nullptr, 0));
}

TEST_F(CacheFileIOTest, SmallChunksOfTheLibraryReadBack)
{
    const std::string path = mScratch / "extra.mcx";
    {
        qzCacheFileIffIO out(qzCacheFileIO::kWrite, W("mcx"));
        ASSERT_TRUE(out.open(W(path)));
        ASSERT_TRUE(out.writeHeader(W("0.1"), 3, 4));
        ASSERT_TRUE(out.beginGroupOfType(qzMakeTag('X', 'T', 'R', 'A')));
        ASSERT_TRUE(out.writeInt3(-7));
        ASSERT_TRUE(out.writeBool(true));
        ASSERT_TRUE(out.writeBool(false));
        ASSERT_TRUE(out.writeStringChunk(qzMakeTag('N', 'O', 'T', 'E'), W("hé")));
        ASSERT_TRUE(out.endTimeGroup());
        out.close();
    }
    qzCacheFileIffIO in(qzCacheFileIO::kRead, W("mcx"));
    ASSERT_TRUE(in.open(W(path)));
    // Not a time group: skipped by the time-group search, found by the plain one.
    EXPECT_FALSE(in.enterNextTimeGroup());
    ASSERT_TRUE(in.reopen());
    qzIffTag type = 0;
    ASSERT_TRUE(in.enterNextGroup(type));
    EXPECT_EQ(type, qzMakeTag('X', 'T', 'R', 'A'));
    int32_t value = 0;
    bool flag = false;
    ASSERT_TRUE(in.readInt3(value));
    EXPECT_EQ(value, -7);
    ASSERT_TRUE(in.readBool(flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(in.readBool(flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(in.readBool(flag)); // the string chunk
}

// Every record kind the writers make, in both flavours, appended to once: the bytes stay as
// stored files have them.
TEST_F(CacheFileIOTest, WrittenFilesKeepTheirBytes)
{
    struct Case {
        const char* format;
        const char* hex;
    } cases[] = {
        {"mcc", "464f523400000028434143485652534e00000004322e30005354494d00000004000000fa4554494d00000004000001f4"
          "464f5234000001044d59434854494d4500000004000000fa43484e4d000000026100000053495a450000000400000003"
          "44424c41000000183fe0000000000000c0000000000000004202a05f2000000043484e4d000000036262000053495a45"
          "000000040000000144564341000000183fe0000000000000c0000000000000004202a05f2000000043484e4d00000004"
          "6363630053495a450000000400000003464243410000000c3fc00000be8000004040000043484e4d0000000564646464"
          "0000000053495a450000000400000001465643410000000c3fc00000be8000004040000043484e4d0000000265000000"
          "53495a450000000400000002494e54410000000800000007fffffff7464f52340000002858545241424f4f4c00000001"
          "54000000494e543300000004fffffff94e4f5445000000046f646400464f5234000000384d59434854494d4500000004"
          "000001f443484e4d000000026100000053495a45000000040000000144424c4100000008c000000000000000"},
        {"mcx", "464f523800000000000000000000004c434143485652534e000000000000000000000004322e3000000000005354494d"
          "000000000000000000000004000000fa000000004554494d000000000000000000000004000001f400000000464f5238"
          "0000000000000000000001b44d59434854494d45000000000000000000000004000000fa0000000043484e4d00000000"
          "0000000000000002610000000000000053495a45000000000000000000000004000000030000000044424c4100000000"
          "00000000000000183fe0000000000000c0000000000000004202a05f2000000043484e4d000000000000000000000003"
          "626200000000000053495a45000000000000000000000004000000010000000044564341000000000000000000000018"
          "3fe0000000000000c0000000000000004202a05f2000000043484e4d0000000000000000000000046363630000000000"
          "53495a4500000000000000000000000400000003000000004642434100000000000000000000000c3fc00000be800000"
          "404000000000000043484e4d000000000000000000000005646464640000000053495a45000000000000000000000004"
          "00000001000000004656434100000000000000000000000c3fc00000be800000404000000000000043484e4d00000000"
          "0000000000000002650000000000000053495a450000000000000000000000040000000200000000494e544100000000"
          "000000000000000800000007fffffff7464f523800000000000000000000004c58545241424f4f4c0000000000000000"
          "000000015400000000000000494e5433000000000000000000000004fffffff9000000004e4f54450000000000000000"
          "000000046f64640000000000464f52380000000000000000000000644d59434854494d45000000000000000000000004"
          "000001f40000000043484e4d000000000000000000000002610000000000000053495a45000000000000000000000004"
          "000000010000000044424c41000000000000000000000008c000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = mScratch / (std::string("kinds.") + c.format);
        const double doubles[3] = {0.5, -2.0, 1e10};
        const float floats[3] = {1.5f, -0.25f, 3.0f};
        const int32_t ints[2] = {7, -9};
        {
            qzCacheFileIffIO out(qzCacheFileIO::kWrite, W(c.format));
            ASSERT_TRUE(out.open(W(path)));
            ASSERT_TRUE(out.writeHeader(W("2.0"), 250, 500));
            ASSERT_TRUE(out.beginTimeGroup());
            ASSERT_TRUE(out.writeTime(250));
            ASSERT_TRUE(out.writeChannelName(W("a")));
            ASSERT_TRUE(out.writeDoubleArray(doubles, 3));
            ASSERT_TRUE(out.writeChannelName(W("bb")));
            ASSERT_TRUE(out.writeDoubleVectorArray(doubles, 1));
            ASSERT_TRUE(out.writeChannelName(W("ccc")));
            ASSERT_TRUE(out.writeFloatArray(floats, 3));
            ASSERT_TRUE(out.writeChannelName(W("dddd")));
            ASSERT_TRUE(out.writeFloatVectorArray(floats, 1));
            ASSERT_TRUE(out.writeChannelName(W("e")));
            ASSERT_TRUE(out.writeInt32Array(ints, 2));
            ASSERT_TRUE(out.endTimeGroup());
            ASSERT_TRUE(out.beginGroupOfType(qzMakeTag('X', 'T', 'R', 'A')));
            ASSERT_TRUE(out.writeBool(true));
            ASSERT_TRUE(out.writeInt3(-7));
            ASSERT_TRUE(out.writeStringChunk(qzMakeTag('N', 'O', 'T', 'E'), W("odd")));
            ASSERT_TRUE(out.endTimeGroup());
            out.close();
        }
        {
            qzCacheFileIffIO more(qzCacheFileIO::kAppend, W(c.format));
            ASSERT_TRUE(more.open(W(path)));
            ASSERT_TRUE(more.beginTimeGroup());
            ASSERT_TRUE(more.writeTime(500));
            ASSERT_TRUE(more.writeChannelName(W("a")));
            ASSERT_TRUE(more.writeDoubleArray(doubles + 1, 1));
            ASSERT_TRUE(more.endTimeGroup());
        }
        std::string hex;
        for (const char byte : QelGetFile(path)) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[uint8_t(byte) >> 4];
            hex += digits[uint8_t(byte) & 15];
        }
        EXPECT_EQ(hex, c.hex);
    }
}

} // namespace
