// The shape reader's use of the load arena: records copied into a block, embedded style arrays
// taken out, the spare end given back; a corrupted shape becomes the 2-byte empty shape.
#include "LoaderTestSupport.h"

#include "ui/player/ConstShapeWithStyles.h"
#include "ui/player/PageArena.h"
#include "ui/player/Stream.h"

using namespace Vantorium;

namespace {

struct ArenaShape {
    SwfTest::Bytes Bytes;
    Wqo::TagInfo Tag;
    std::unique_ptr<Wqo::Stream> In;

    // Positions the stream at the shape's style arrays (after the id and bounds).
    explicit ArenaShape(const SwfTest::Bytes& tag, Log* log = nullptr) : Bytes(tag)
    {
        In = std::make_unique<Wqo::Stream>(Bytes.data(), Bytes.size(), String("s.swf"), log);
        In->OpenTag(&Tag);
        In->ReadU16();
        Render::RectF r;
        In->ReadRect(&r);
    }
};

} // namespace

TEST_F(LoaderTest, ShapeRecordsGiveTheirSpareEndBackToTheArena)
{
    ArenaShape s(SwfTest::RectangleShape(1, 22, 100, 100, 0xFF0000FF, true));
    Wqo::PageArena arena(8192);
    Ptr<Wqo::ConstShapeWithStyles> shape = Ptr<Wqo::ConstShapeWithStyles>::Adopt(new Wqo::ConstShapeWithStyles());
    ASSERT_TRUE(shape->ReadShape(*s.In, arena, 22));
    const uint32_t records = shape->GetRecordSize();
    // The block held everything after the first style arrays; the embedded arrays went.
    EXPECT_EQ(arena.GetFree(), 8192 - records);
    EXPECT_EQ(arena.Alloc(4), shape->GetRecords() + records);
    EXPECT_EQ(shape->FillStyleCount(), 2u);
}

TEST_F(LoaderTest, CorruptedShapeBecomesTheEmptyShape)
{
    struct Case {
        const char* Name;
        uint32_t Kind;
        SwfTest::Bytes Tag;
    };
    SwfTest::Bytes cut = SwfTest::RectangleShape(1, 22, 100, 100);
    // Drop the last bytes of the records (the end record goes) and fix the tag length.
    cut.resize(cut.size() - 3);
    const uint32_t length = uint32_t(cut.size() - 6);
    cut[2] = uint8_t(length);
    cut[3] = uint8_t(length >> 8);
    SwfTest::BitWriter newStyles;
    newStyles.U16(1);
    newStyles.Rect(0, 1, 0, 1);
    newStyles.U8(0); // no fills
    newStyles.U8(0); // no lines
    newStyles.U8(0x11);
    newStyles.UB(0, 1);
    newStyles.UB(0x10, 5); // new styles, which DefineShape (kind 2) may not hold
    newStyles.Align();
    for (int i = 0; i < 12; ++i) newStyles.U8(0);
    const Case cases[] = {{"records cut before their end", 22, cut},
                          {"new styles in DefineShape", 2, SwfTest::Tag(2, newStyles.Data)}};
    for (const Case& c : cases) {
        ArenaShape s(c.Tag, Log.Get());
        Wqo::PageArena arena(8192);
        Ptr<Wqo::ConstShapeWithStyles> shape = Ptr<Wqo::ConstShapeWithStyles>::Adopt(new Wqo::ConstShapeWithStyles());
        EXPECT_FALSE(shape->ReadShape(*s.In, arena, c.Kind)) << c.Name;
        EXPECT_TRUE(shape->IsEmpty()) << c.Name;
        EXPECT_EQ(shape->GetRecordSize(), 2u) << c.Name;
        EXPECT_EQ(shape->GetRecords()[0], 0) << c.Name;
        EXPECT_EQ(shape->GetRecords()[1], 0) << c.Name;
        EXPECT_EQ(arena.GetFree(), 8192 - 2) << c.Name << ": the block was shrunk to the empty shape";
        float p[2];
        uint32_t styles[3];
        Render::ShapeReadState state;
        EXPECT_EQ(shape->ReadPathHeader(&state, p, styles), Render::ShapeDataInterface::Header_End) << c.Name;
    }
    EXPECT_TRUE(Log->Has("Corrupted shape detected in file s.swf"));
}
