#include "tests/ui/render/image/DrawableFixture.h"

#include "ui/render/image/DICommandQueue.h"
#include "ui/render/image/DICommand_FillRect.h"

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

class VectorWriter : public DIPixelWriter {
public:
    void Write(uint32_t c) override { Pixels.push_back(c); }
    std::vector<uint32_t> Pixels;
};

class VectorReader : public DIPixelReader {
public:
    explicit VectorReader(std::vector<uint32_t> p) : Pixels(std::move(p)) {}
    uint64_t GetTotal() const override { return Pixels.size(); }
    uint32_t ReadNext() override { return Pixels[Next++]; }
    std::vector<uint32_t> Pixels;
    size_t Next = 0;
};

} // namespace

TEST_F(DrawableTest, SinglePixelsAreReadAndWrittenInsideTheImageOnly)
{
    DrawableImage* d = MakeWith(3, 2, {0x40102030, 0xFFFF0000, 0, 0, 0, 0});
    EXPECT_EQ(d->SubmitGetPixel32(0, 0), 0x40102030u);
    EXPECT_EQ(d->SubmitGetPixel(1, 0), 0x00FF0000u);
    const int executed = Queue.Executed;
    for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {INT32_MIN, INT32_MAX}}) {
        EXPECT_EQ(d->SubmitGetPixel32(x, y), 0u);
        d->SubmitSetPixel32(x, y, 0xFFFFFFFF);
    }
    EXPECT_TRUE(d->GetQueue()->IsEmpty());
    EXPECT_EQ(Queue.Executed, executed); // nothing was queued or run
    d->SubmitSetPixel(0, 0, 0x12ABCDEF);  // keeps the pixel's alpha 0x40
    d->SubmitSetPixel32(2, 1, 0x12ABCDEF);
    EXPECT_EQ(d->SubmitGetPixel32(0, 0), 0x40ABCDEFu); // the read runs after the queued writes
    EXPECT_EQ(d->SubmitGetPixel32(2, 1), 0x12ABCDEFu);
    d->Release();
}

TEST_F(DrawableTest, ReadsOfCurrentPixelsRunAtOnceAndLeaveTheImageUnmodified)
{
    DrawableImage* d = MakeWith(2, 1, {1, 2});
    EXPECT_EQ(d->SubmitGetPixel32(1, 0), 2u); // maps the pixels
    const int executed = Queue.Executed;
    EXPECT_EQ(d->SubmitGetPixel32(0, 0), 1u);
    EXPECT_EQ(Queue.Executed, executed); // ran on this thread without a hand-over
    EXPECT_EQ(d->GetStateFlags() & DIState_InCpuModifiedList, 0u);
    // A command that is not immediate never runs at once.
    DICommand_FillRect fill(d, {0, 0, 1, 1}, 9);
    EXPECT_FALSE(fill.ExecuteImmediately(d));
    EXPECT_EQ(At(d, 0, 0), 1u);
    d->Release();
}

TEST_F(DrawableTest, RectanglesOfPixelsGoThroughTheCallersReaderAndWriter)
{
    DrawableImage* d = Make(3, 2);
    VectorReader all(std::vector<uint32_t>{1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(d->SubmitSetPixels({-5, -5, 8, 7}, &all)); // limited to the image
    EXPECT_EQ(All(d), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    VectorReader three(std::vector<uint32_t>{7, 8, 9});
    EXPECT_FALSE(d->SubmitSetPixels({1, 0, 3, 2}, &three)); // runs out: the three stay
    EXPECT_EQ(All(d), (std::vector<uint32_t>{1, 7, 8, 4, 9, 6}));
    VectorReader none(std::vector<uint32_t>{});
    EXPECT_FALSE(d->SubmitSetPixels({0, 3, 1, 4}, &none)); // y1 past the height
    EXPECT_FALSE(d->SubmitSetPixels({-9, 0, -1, 1}, &none));

    VectorWriter out;
    EXPECT_TRUE(d->SubmitGetPixels(&out, {1, 0, 3, 2}));
    EXPECT_EQ(out.Pixels, (std::vector<uint32_t>{7, 8, 9, 6}));
    for (const DIRect& bad : {DIRect{0, 0, 4, 1}, DIRect{0, 0, 1, 3}, DIRect{-1, 0, 1, 1}, DIRect{0, -1, 1, 1}})
        EXPECT_FALSE(d->SubmitGetPixels(&out, bad));
    EXPECT_EQ(out.Pixels.size(), 4u);
    d->Release();
}

TEST_F(DrawableTest, ColorBoundsCoverTheMatchingPixels)
{
    std::vector<uint32_t> pixels(16, 0xFF000000);
    pixels[1 * 4 + 2] = 0xFF00FF00;
    DrawableImage* d = MakeWith(4, 4, pixels);
    struct Case {
        uint32_t Mask, Color;
        bool Find;
        DIRect Expected;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0xFF00FF00, true, {2, 1, 3, 2}},
        {0x0000FF00, 0x0000FF00, true, {2, 1, 3, 2}},
        {0xFFFFFFFF, 0xFF000000, false, {2, 1, 3, 2}},
        {0xFFFFFFFF, 0x12345678, true, {0, 0, 0, 0}},
        {0, 0, false, {0, 0, 0, 0}}, // nothing differs from 0
        {0, 1, false, {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        DIRect r{9, 9, 9, 9};
        d->SubmitGetColorBoundsRect(&r, c.Mask, c.Color, c.Find);
        EXPECT_EQ(r, c.Expected) << std::hex << c.Mask << " " << c.Color << " " << c.Find;
    }
    // An opaque image ignores the mask's alpha.
    DrawableImage* o = MakeWith(2, 1, {0x00000001, 0x00000002}, false);
    DIRect r;
    o->SubmitGetColorBoundsRect(&r, 0xFFFFFFFF, 0x00000002, true);
    EXPECT_EQ(r, (DIRect{1, 0, 2, 1}));
    d->Release();
    o->Release();
}

TEST_F(DrawableTest, HistogramCountsEachChannelInItsOwnBlock)
{
    DrawableImage* d = MakeWith(2, 1, {0x80FF0010, 0x00000000});
    std::vector<uint32_t> counts(1024, 77);
    const DIRect first{0, 0, 1, 1};
    d->SubmitHistogram(&first, counts.data());
    std::vector<uint32_t> expected(1024, 0);
    expected[255] = expected[256] = expected[528] = expected[896] = 1;
    EXPECT_EQ(counts, expected);
    d->SubmitHistogram(nullptr, counts.data());
    EXPECT_EQ(counts[0], 1u);
    EXPECT_EQ(counts[768], 1u);
    const DIRect outside{5, 5, 9, 9};
    d->SubmitHistogram(&outside, counts.data());
    EXPECT_EQ(counts, std::vector<uint32_t>(1024, 0));
    d->Release();
}

TEST_F(DrawableTest, HitTestsAgainstRectanglesAndOtherImages)
{
    DrawableImage* d = MakeWith(2, 2, {0xFF000000, 0x00000000, 0x0A000000, 0x00000000});
    struct Case {
        DIPoint First;
        DIRect Rect;
        uint32_t Threshold;
        bool Expected;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0, 1, 1}, 1, true},
        {{10, 10}, {0, 0, 5, 5}, 1, false},      // wholly left of and above the image
        {{10, 10}, {11, 10, 12, 12}, 1, false},  // over transparent pixels only
        {{10, 10}, {10, 11, 11, 12}, 10, true},  // pixel (0, 1) has alpha 10
        {{10, 10}, {10, 11, 11, 12}, 11, false},
        // Rectangles larger than the image, starting before it, over pixel (0, 0) or (0, 1).
        {{0, 0}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 255, true},
        {{10, 10}, {5, 5, 11, 11}, 255, true},
        {{10, 10}, {5, 5, 10, 10}, 1, false},
        {{10, 10}, {5, 11, 16, 12}, 10, true},
        {{10, 10}, {5, 11, 16, 12}, 11, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d->SubmitHitTestRect(c.First, c.Rect, c.Threshold), c.Expected) << c.Rect.x1 << "," << c.Rect.y1;

    DrawableImage* a = MakeWith(1, 1, {0xFF000000});
    DrawableImage* b = MakeWith(1, 1, {0x0A000000});
    EXPECT_FALSE(a->SubmitHitTestImage(b, {3, 3}, {3, 3}, 1, 11));
    EXPECT_TRUE(a->SubmitHitTestImage(b, {3, 3}, {3, 3}, 1, 10));
    EXPECT_FALSE(a->SubmitHitTestImage(b, {3, 3}, {4, 3}, 1, 1)); // side by side, no overlap
    EXPECT_TRUE(d->SubmitHitTestImage(a, {0, 0}, {0, 1}, 10, 1)); // a over d's pixel (0, 1)
    EXPECT_FALSE(d->SubmitHitTestImage(a, {0, 0}, {1, 1}, 1, 1));
    EXPECT_FALSE(d->SubmitHitTestImage(a, {0, 0}, {INT32_MAX, INT32_MIN}, 0, 0));
    // A second image larger than the tested one, standing before it, overlaps all of it.
    DrawableImage* big = MakeWith(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    EXPECT_TRUE(d->SubmitHitTestImage(big, {10, 10}, {8, 8}, 10, 1));
    EXPECT_TRUE(d->SubmitHitTestImage(big, {10, 10}, {7, 9}, 255, 1));
    EXPECT_FALSE(d->SubmitHitTestImage(big, {10, 10}, {6, 6}, 1, 1)); // ends just before it
    big->Release();
    for (DrawableImage* i : {d, a, b}) i->Release();
}

TEST_F(DrawableTest, FloodFillStaysInsideItsRegionAndEnds)
{
    const uint32_t o = 0xFF0000FF, r = 0xFFFF0000, f = 0xFF00FF00;
    // A ring of r around one pixel; the diagonal neighbours of the inside are outside the ring.
    DrawableImage* d = MakeWith(5, 5, {o, o, o, o, o,  //
                                       o, r, r, r, o,  //
                                       o, r, o, r, o,  //
                                       o, r, r, r, o,  //
                                       o, o, o, o, o});
    d->SubmitFloodFill({2, 2}, f);
    std::vector<uint32_t> want = All(d);
    EXPECT_EQ(want[12], f);
    for (size_t i = 0; i < 25; ++i)
        if (i != 12) EXPECT_NE(want[i], f) << i;
    d->SubmitFloodFill({0, 0}, f); // the outside, around the ring
    EXPECT_EQ(At(d, 4, 4), f);
    EXPECT_EQ(At(d, 1, 1), r);
    d->SubmitFloodFill({0, 0}, f); // the fill is the start pixel: nothing to do, and it ends
    d->SubmitFloodFill({5, 0}, o); // outside the image
    d->SubmitFloodFill({INT32_MIN, INT32_MAX}, o);
    EXPECT_EQ(At(d, 4, 4), f);
    d->Release();

    // A large uniform image fills whole; an opaque one gets alpha 255.
    DrawableImage* big = Make(300, 200, false, 0xFF112233);
    big->SubmitFloodFill({150, 100}, 0x00445566);
    EXPECT_EQ(At(big, 0, 0), 0xFF445566u);
    EXPECT_EQ(At(big, 299, 199), 0xFF445566u);
    big->Release();
}
