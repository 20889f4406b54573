// The tag stream's reads, each on bytes the test writer makes, inside one tag: integers, bit
// fields, records, colours and strings, and what every read gives once the tag has ended.
#include "LoaderTestSupport.h"

#include "ui/player/Stream.h"

#include <functional>

using namespace Vantorium;
using Vantorium::Wqo::Stream;
using Vantorium::Wqo::TagInfo;

namespace {

struct ReadCase {
    const char* Name;
    std::function<void(SwfTest::BitWriter&)> Write;
    // Reads from the stream and checks what it got.
    std::function<void(Stream&)> Check;
};

class StreamReads : public LoaderTest, public ::testing::WithParamInterface<int> {};

const std::vector<ReadCase>& ReadCases()
{
    static const std::vector<ReadCase> cases = {
        {"U8 U16 S16 U32 little-endian",
         [](SwfTest::BitWriter& w) {
             w.U8(0xAB);
             w.U16(0x1234);
             w.U16(0xFFFE);
             w.U32(0xDEADBEEF);
         },
         [](Stream& s) {
             EXPECT_EQ(s.ReadU8(), 0xAB);
             EXPECT_EQ(s.ReadU16(), 0x1234);
             EXPECT_EQ(s.ReadS16(), -2);
             EXPECT_EQ(s.ReadU32(), 0xDEADBEEFu);
         }},
        {"UB and SB most significant bit first, across bytes",
         [](SwfTest::BitWriter& w) {
             w.UB(5, 3);
             w.SB(-3, 4);
             w.UB(0x1FF, 9);
             w.SB(-1, 1);
         },
         [](Stream& s) {
             EXPECT_EQ(s.ReadUInt(3), 5u);
             EXPECT_EQ(s.ReadSInt(4), -3);
             EXPECT_EQ(s.ReadUInt(9), 0x1FFu);
             EXPECT_EQ(s.ReadSInt(1), -1);
         }},
        {"a byte read drops the bits left",
         [](SwfTest::BitWriter& w) {
             w.UB(1, 1);
             w.U8(0x42);
         },
         [](Stream& s) {
             EXPECT_EQ(s.ReadUInt(1), 1u);
             EXPECT_EQ(s.ReadU8(), 0x42);
         }},
        {"RECT as left, right, top, bottom",
         [](SwfTest::BitWriter& w) { w.Rect(-20, 11000, 40, 8000); },
         [](Stream& s) {
             Render::RectF r;
             s.ReadRect(&r);
             EXPECT_EQ(r.x1, -20);
             EXPECT_EQ(r.x2, 11000);
             EXPECT_EQ(r.y1, 40);
             EXPECT_EQ(r.y2, 8000);
         }},
        {"MATRIX with scale, skew and translation",
         [](SwfTest::BitWriter& w) { w.Matrix(131072, 32768, 65536, -65536, 300, -40); },
         [](Stream& s) {
             Render::Matrix2x4 m;
             s.ReadMatrix(&m);
             float x, y;
             m.TransformPoint(10, 20, &x, &y);
             // x' = 2x - y + 300, y' = x + 0.5y - 40
             EXPECT_FLOAT_EQ(x, 2 * 10 - 20 + 300);
             EXPECT_FLOAT_EQ(y, 10 + 10 - 40);
         }},
        {"MATRIX with translation only is identity plus translation",
         [](SwfTest::BitWriter& w) { w.Matrix(65536, 65536, 0, 0, 7, 9); },
         [](Stream& s) {
             Render::Matrix2x4 m;
             s.ReadMatrix(&m);
             EXPECT_TRUE(m == Render::Matrix2x4::Translation(7, 9));
         }},
        {"RGB has alpha 255, RGBA keeps its alpha",
         [](SwfTest::BitWriter& w) {
             w.Rgb(0x00102030);
             w.Rgba(0x80405060);
         },
         [](Stream& s) {
             EXPECT_EQ(s.ReadRgb(), 0xFF102030u);
             EXPECT_EQ(s.ReadRgba(), 0x80405060u);
         }},
        {"STRING up to its NUL, then a length-prefixed one",
         [](SwfTest::BitWriter& w) {
             w.String("frame one");
             w.U8(3);
             w.U8('a');
             w.U8('b');
             w.U8('c');
         },
         [](Stream& s) {
             String a, b;
             s.ReadString(&a);
             s.ReadStringWithLength(&b);
             EXPECT_STREQ(a.ToCStr(), "frame one");
             EXPECT_STREQ(b.ToCStr(), "abc");
         }},
        {"reads past the tag end give zeros and stay in the tag",
         [](SwfTest::BitWriter& w) { w.U16(0x0102); },
         [](Stream& s) {
             EXPECT_EQ(s.ReadU32(), 0x0102u);
             EXPECT_EQ(s.ReadU8(), 0);
             EXPECT_EQ(s.ReadUInt(17), 0u);
             Render::RectF r;
             s.ReadRect(&r);
             EXPECT_EQ(r.x2, 0);
             String str;
             s.ReadString(&str);
             EXPECT_TRUE(str.IsEmpty());
             uint8_t buf[8];
             EXPECT_EQ(s.ReadBytes(buf, 8), 0u);
             EXPECT_EQ(s.Tell(), s.GetTagEndPosition());
         }},
        {"a string without its NUL ends at the tag end",
         [](SwfTest::BitWriter& w) {
             w.U8('o');
             w.U8('k');
         },
         [](Stream& s) {
             String str;
             s.ReadString(&str);
             EXPECT_STREQ(str.ToCStr(), "ok");
         }},
        {"a length prefix longer than the tag is cut at the tag end",
         [](SwfTest::BitWriter& w) {
             w.U8(200);
             w.U8('x');
         },
         [](Stream& s) {
             String str;
             s.ReadStringWithLength(&str);
             EXPECT_STREQ(str.ToCStr(), "x");
         }},
    };
    return cases;
}

} // namespace

TEST_P(StreamReads, ReadsInsideOneTag)
{
    const ReadCase& c = ReadCases()[size_t(GetParam())];
    SCOPED_TRACE(c.Name);
    SwfTest::BitWriter w;
    c.Write(w);
    // The tag is followed by bytes a read must never reach.
    SwfTest::Bytes bytes = SwfTest::Concat({SwfTest::Tag(77, w.Data), SwfTest::Bytes(16, 0xEE)});
    Stream s(bytes.data(), bytes.size(), String("t.swf"));
    TagInfo tag;
    ASSERT_TRUE(s.OpenTag(&tag));
    EXPECT_EQ(tag.TagCode, 77u);
    EXPECT_EQ(tag.DataLength, w.Data.size());
    c.Check(s);
    s.CloseTag();
    EXPECT_EQ(s.Tell(), tag.DataOffset + tag.DataLength);
}

INSTANTIATE_TEST_SUITE_P(Table, StreamReads, ::testing::Range(0, int(ReadCases().size())));

TEST_F(LoaderTest, TagHeadersOfBothFormsAndLengthsThatLie)
{
    const SwfTest::Bytes data(70, 1);
    SwfTest::Bytes bytes = SwfTest::Concat({SwfTest::Tag(2, SwfTest::Bytes(5, 1)), SwfTest::Tag(2, data),
                                            SwfTest::LyingTag(9, {1, 2}, 1000)});
    Wqo::Stream s(bytes.data(), bytes.size(), String("t.swf"));
    Wqo::TagInfo tag;
    ASSERT_TRUE(s.OpenTag(&tag));
    EXPECT_EQ(tag.DataLength, 5u);
    s.CloseTag();
    ASSERT_TRUE(s.OpenTag(&tag));
    EXPECT_EQ(tag.DataLength, 70u);
    EXPECT_EQ(tag.DataOffset, 7u + 6u);
    s.CloseTag();
    EXPECT_FALSE(s.OpenTag(&tag)) << "a length past the data's end";
    EXPECT_EQ(tag.TagCode, 9u);
    EXPECT_EQ(s.GetTagDepth(), 0);
}
