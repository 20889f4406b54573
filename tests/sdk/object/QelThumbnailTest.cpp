#include "QelObjectTestSupport.h"

#include "sdk/object/QelThumbnail.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

class ThumbnailTest : public ObjectModelTest {
protected:
    QelThumbnail* NewThumbnail(const char* name)
    {
        QelThumbnail* thumbnail = QelThumbnail::Create(manager, name);
        EXPECT_NE(thumbnail, nullptr);
        return thumbnail;
    }

    static void SetCustom(QelThumbnail& thumbnail, int height, int width)
    {
        ASSERT_TRUE(thumbnail.CustomHeight.Set(height));
        ASSERT_TRUE(thumbnail.CustomWidth.Set(width));
    }

    static std::vector<uint8_t> Pattern(size_t count, uint8_t seed)
    {
        std::vector<uint8_t> bytes(count);
        for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(seed + i * 7);
        return bytes;
    }
};

} // namespace

TEST_F(ThumbnailTest, NewThumbnailHasNoImage)
{
    QelThumbnail* thumbnail = NewThumbnail("thumb");
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetSize(), 0);
    EXPECT_EQ(thumbnail->GetDataFormat(), 0u);
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 0);
    EXPECT_EQ(thumbnail->GetThumbnailImage(), nullptr);
    EXPECT_EQ(thumbnail->CustomHeight.Get<int>(), 100);
    EXPECT_EQ(thumbnail->CustomWidth.Get<int>(), 100);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(thumbnail->SetThumbnailImage(pixel)) << "no size code, no image";
    EXPECT_EQ(thumbnail->GetNameWithTypePrefix(), QelString("Thumbnail::thumb"));
}

TEST_F(ThumbnailTest, ByteCountFollowsSizeCodeAndFormat)
{
    struct Case {
        int size;
        uint32_t format;
        int bytes;
    };
    const Case cases[] = {
        {64, 0, 12288},   {64, 1, 16384},  {128, 0, 49152}, {128, 7, 65536},
        {-1, 0, 10 * 20 * 3}, {-1, 2, 10 * 20 * 4}, {32, 0, 0}, {0, 1, 0},
    };
    QelThumbnail* thumbnail = NewThumbnail("thumb");
    ASSERT_NE(thumbnail, nullptr);
    SetCustom(*thumbnail, 10, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " format " << c.format);
        thumbnail->SetDataFormat(c.format);
        thumbnail->SetSize(c.size);
        EXPECT_EQ(thumbnail->GetSize(), c.size);
        EXPECT_EQ(thumbnail->GetSizeInBytes(), c.bytes);
        EXPECT_EQ(thumbnail->GetThumbnailImage() != nullptr, c.bytes > 0);
        const std::vector<uint8_t> pixels = Pattern(size_t(c.bytes) + 1, uint8_t(c.size));
        EXPECT_EQ(thumbnail->SetThumbnailImage(pixels.data()), c.bytes > 0);
        if (c.bytes > 0) {
            EXPECT_EQ(std::memcmp(thumbnail->GetThumbnailImage(), pixels.data(), size_t(c.bytes)), 0);
        }
    }
}

TEST_F(ThumbnailTest, CustomSizeIsTakenOnlyWhenTheSizeIsSet)
{
    QelThumbnail* thumbnail = NewThumbnail("thumb");
    ASSERT_NE(thumbnail, nullptr);
    SetCustom(*thumbnail, 10, 20);
    thumbnail->SetSize(-1);
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 600);
    SetCustom(*thumbnail, 30, 30);
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 600);
    thumbnail->SetSize(-1);
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 2700);
}

TEST_F(ThumbnailTest, CustomSizesWithoutAByteCountGetNoImage)
{
    // The properties may come from a file: a negative side or a count beyond an int gives no image.
    const int sizes[][2] = {{-10, 20}, {20, -10}, {0, 50}, {INT_MAX, 2}, {65536, 65536}};
    QelThumbnail* thumbnail = NewThumbnail("thumb");
    ASSERT_NE(thumbnail, nullptr);
    for (const auto& hw : sizes) {
        SCOPED_TRACE(testing::Message() << hw[0] << " x " << hw[1]);
        SetCustom(*thumbnail, hw[0], hw[1]);
        thumbnail->SetSize(-1);
        EXPECT_EQ(thumbnail->GetSizeInBytes(), 0);
        EXPECT_EQ(thumbnail->GetThumbnailImage(), nullptr);
        const uint8_t pixel[4] = {};
        EXPECT_FALSE(thumbnail->SetThumbnailImage(pixel));
    }
}

TEST_F(ThumbnailTest, SettingTheSizeAgainDiscardsThePixels)
{
    QelThumbnail* thumbnail = NewThumbnail("thumb");
    ASSERT_NE(thumbnail, nullptr);
    thumbnail->SetSize(64);
    const std::vector<uint8_t> pixels = Pattern(12288, 3);
    ASSERT_TRUE(thumbnail->SetThumbnailImage(pixels.data()));
    thumbnail->SetSize(128);
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 49152);
    ASSERT_NE(thumbnail->GetThumbnailImage(), nullptr);
    thumbnail->SetSize(0);
    EXPECT_EQ(thumbnail->GetThumbnailImage(), nullptr);
    EXPECT_FALSE(thumbnail->SetThumbnailImage(pixels.data()));
}

TEST_F(ThumbnailTest, AFormatChangeDoesNotGrowTheImage)
{
    // 64 x 64 in three bytes per pixel, then four: the table now says 16384 bytes while the image
    // holds 12288; the write and a copy stay inside the image (the address checker watches).
    QelThumbnail* thumbnail = NewThumbnail("thumb");
    QelThumbnail* copy = NewThumbnail("copy");
    ASSERT_TRUE(thumbnail && copy);
    thumbnail->SetSize(64);
    thumbnail->SetDataFormat(1);
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 16384);
    const std::vector<uint8_t> pixels = Pattern(16384, 9);
    ASSERT_TRUE(thumbnail->SetThumbnailImage(pixels.data()));
    EXPECT_EQ(std::memcmp(thumbnail->GetThumbnailImage(), pixels.data(), 12288), 0);
    copy->Copy(*thumbnail);
    EXPECT_EQ(copy->GetSizeInBytes(), 16384);
    EXPECT_EQ(std::memcmp(copy->GetThumbnailImage(), pixels.data(), 12288), 0);
}

TEST_F(ThumbnailTest, CopyGivesAnEqualSeparatelyOwnedImage)
{
    QelThumbnail* source = NewThumbnail("source");
    QelThumbnail* copy = NewThumbnail("copy");
    QelTestObject* stranger = NewTestObject("stranger");
    ASSERT_TRUE(source && copy && stranger);
    source->SetDataFormat(1);
    source->SetSize(64);
    const std::vector<uint8_t> pixels = Pattern(16384, 1);
    ASSERT_TRUE(source->SetThumbnailImage(pixels.data()));

    copy->Copy(*stranger);
    EXPECT_EQ(copy->GetSize(), 0) << "another class is not copied";

    copy->Copy(*source);
    EXPECT_EQ(copy->GetDataFormat(), 1u);
    EXPECT_EQ(copy->GetSize(), 64);
    ASSERT_NE(copy->GetThumbnailImage(), nullptr);
    EXPECT_NE(copy->GetThumbnailImage(), source->GetThumbnailImage());
    EXPECT_EQ(std::memcmp(copy->GetThumbnailImage(), pixels.data(), pixels.size()), 0);
    source->GetThumbnailImage()[0] ^= 0xFF;
    EXPECT_EQ(copy->GetThumbnailImage()[0], pixels[0]);
}

TEST_F(ThumbnailTest, CopyOfACustomSourceReadsNoMoreThanItsImage)
{
    // The source's image was made for 10 x 20; its properties then grew. The copy sizes itself
    // from the copied properties but takes only the 600 bytes the source has.
    QelThumbnail* source = NewThumbnail("source");
    QelThumbnail* copy = NewThumbnail("copy");
    ASSERT_TRUE(source && copy);
    SetCustom(*source, 10, 20);
    source->SetSize(-1);
    const std::vector<uint8_t> pixels = Pattern(600, 5);
    ASSERT_TRUE(source->SetThumbnailImage(pixels.data()));
    SetCustom(*source, 40, 40);

    copy->Copy(*source);
    EXPECT_EQ(copy->CustomHeight.Get<int>(), 40);
    EXPECT_EQ(copy->GetSizeInBytes(), 40 * 40 * 3);
    ASSERT_NE(copy->GetThumbnailImage(), nullptr);
    EXPECT_EQ(std::memcmp(copy->GetThumbnailImage(), pixels.data(), pixels.size()), 0);
}
