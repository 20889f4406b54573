#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"

#include <gtest/gtest.h>

namespace {

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        video = QelVideo::Create(manager, "Clip");
        ASSERT_NE(video, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    QelManager* manager = nullptr;
    QelVideo* video = nullptr;
};

TEST_F(VideoTest, NewClipHoldsItsDefaults)
{
    EXPECT_EQ(video->GetInterlaceMode(), kQelVideoInterlaceNone);
    EXPECT_STREQ(video->InterlaceMode.GetEnumValue(0), "None");
    EXPECT_STREQ(video->InterlaceMode.GetEnumValue(6), "FullEvenOdd");
    EXPECT_EQ(video->InterlaceMode.GetEnumCount(), 7);
    EXPECT_EQ(video->GetAccessMode(), kQelVideoAccessDisk);
    EXPECT_STREQ(video->AccessMode.GetEnumValue(2), "DiskAsync");
    EXPECT_EQ(video->GetPlaySpeed(), 0.0);
    EXPECT_EQ(video->GetFrameRate(), 0.0);
    EXPECT_EQ(video->GetOffset(), QelTime());
    EXPECT_FALSE(video->GetImageSequence());
    EXPECT_TRUE(video->GetOriginalFormat());
    EXPECT_FALSE(video->GetUseMipMap());
    EXPECT_STREQ(video->GetOriginalFilename(), "");
    EXPECT_TRUE(video->GetFileName().IsEmpty());
    EXPECT_STREQ(video->GetRelativeFileName(), "");
    EXPECT_STREQ(video->Path.GetDataType().GetName(), "XRefUrl");
    EXPECT_STREQ(video->GetNameWithTypePrefix().Buffer(), "Video::Clip");
    const QelStringList flags = video->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Clip");
    EXPECT_EQ(manager->FindClassByFileType("Video", "Clip"), QelVideo::ClassId);
}

TEST_F(VideoTest, AccessorsReadAndWriteTheirProperties)
{
    video->SetImageSequence(true);
    video->SetImageSequenceOffset(3);
    video->SetStartFrame(10);
    video->SetStopFrame(90);
    video->SetPlaySpeed(1.5);
    video->SetOffset(QelTime(4620));
    video->SetFreeRunning(true);
    video->SetLoop(true);
    video->SetInterlaceMode(kQelVideoInterlaceHalfOdd);
    video->SetAccessMode(kQelVideoAccessMemory);
    EXPECT_TRUE(video->ImageSequence.Get<bool>());
    EXPECT_EQ(video->GetImageSequenceOffset(), 3);
    EXPECT_EQ(video->StartFrame.Get<int>(), 10);
    EXPECT_EQ(video->GetStopFrame(), 90);
    EXPECT_EQ(video->GetPlaySpeed(), 1.5);
    EXPECT_EQ(video->GetOffset(), QelTime(4620));
    EXPECT_TRUE(video->GetFreeRunning());
    EXPECT_TRUE(video->GetLoop());
    EXPECT_EQ(video->GetInterlaceMode(), kQelVideoInterlaceHalfOdd);
    EXPECT_EQ(video->GetAccessMode(), kQelVideoAccessMemory);
    // The readers write size and rate through the properties.
    video->Width.Set(640);
    video->Height.Set(480);
    video->FrameRate.Set(25.0);
    video->LastFrame.Set(250);
    EXPECT_EQ(video->GetWidth(), 640);
    EXPECT_EQ(video->GetHeight(), 480);
    EXPECT_EQ(video->GetFrameRate(), 25.0);
    EXPECT_EQ(video->GetLastFrame(), 250);

    video->SetUseMipMap(true);
    video->SetOriginalFormat(false);
    video->SetOriginalFilename("C:\\orig\\clip.avi");
    EXPECT_STREQ(video->GetOriginalFilename(), "C:\\orig\\clip.avi");
    video->Reset();
    EXPECT_FALSE(video->GetUseMipMap());
    EXPECT_TRUE(video->GetOriginalFormat());
    EXPECT_STREQ(video->GetOriginalFilename(), "");
    EXPECT_EQ(video->GetLoop(), true); // properties are not part of the reset
}

TEST_F(VideoTest, FileNamesAreTextAndRefuseEmptyNames)
{
    EXPECT_FALSE(video->SetFileName(nullptr));
    EXPECT_FALSE(video->SetFileName(""));
    EXPECT_FALSE(video->SetRelativeFileName(""));
    EXPECT_TRUE(video->SetFileName("\\\\server\\media\\clip.avi"));
    EXPECT_STREQ(video->GetFileName().Buffer(), "\\\\server\\media\\clip.avi");
    EXPECT_STREQ(video->Path.Get<QelString>().Buffer(), "\\\\server\\media\\clip.avi");
    EXPECT_TRUE(video->SetFileName("\\\\server\\media\\clip.avi"));
    EXPECT_TRUE(video->SetRelativeFileName("../media/clip.avi"));
    EXPECT_STREQ(video->GetRelativeFileName(), "../media/clip.avi");
    EXPECT_FALSE(video->SetRelativeFileName(nullptr));
    EXPECT_STREQ(video->GetRelativeFileName(), "../media/clip.avi");
}

TEST_F(VideoTest, CopyTakesTheMembersFromAClipOnly)
{
    QelVideo* source = QelVideo::Create(manager, "Source");
    source->SetFileName("/media/a.avi");
    source->SetRelativeFileName("a.avi");
    source->SetUseMipMap(true);
    source->SetOriginalFormat(false);
    source->SetOriginalFilename("orig.avi");
    source->SetLoop(true);
    video->Copy(*source);
    EXPECT_STREQ(video->GetFileName().Buffer(), "/media/a.avi");
    EXPECT_STREQ(video->GetRelativeFileName(), "a.avi");
    EXPECT_TRUE(video->GetUseMipMap());
    EXPECT_FALSE(video->GetOriginalFormat());
    EXPECT_STREQ(video->GetOriginalFilename(), "orig.avi");
    EXPECT_TRUE(video->GetLoop());

    // A clip does not copy from another class (here a file texture with names of its own).
    QelVideo* target = QelVideo::Create(manager, "Target");
    QelFileTexture* texture = QelFileTexture::Create(manager, "Texture");
    texture->SetFileName("/tex/t.png");
    target->Copy(*texture);
    EXPECT_STREQ(target->GetName(), "Target");
    EXPECT_TRUE(target->GetFileName().IsEmpty());
}

TEST_F(VideoTest, ConnectedLightTakesTheClipPath)
{
    QelLight* light = QelLight::Create(manager, "Lamp");
    ASSERT_NE(light, nullptr);
    video->SetFileName("/media/gobo.png");
    ASSERT_TRUE(light->GetRootProperty().ConnectSourceObject(video));
    EXPECT_STREQ(light->FileName.Get<QelString>().Buffer(), "/media/gobo.png");

    // A clip connected to some other property of the light changes nothing.
    QelLight* other = QelLight::Create(manager, "Other");
    ASSERT_TRUE(other->Intensity.ConnectSourceObject(video));
    EXPECT_TRUE(other->FileName.Get<QelString>().IsEmpty());
}

TEST_F(VideoTest, BindingTableDescriptionTakesTheClipNamesThroughItsAbsoluteUrlOnly)
{
    QelBindingTable* table = QelBindingTable::Create(manager, "Table");
    ASSERT_NE(table, nullptr);
    video->SetFileName("/shaders/a.xml");
    video->SetRelativeFileName("shaders/a.xml");
    // Another property of the table: nothing is written.
    ASSERT_TRUE(table->DescRelativeURL.ConnectSourceObject(video));
    EXPECT_TRUE(table->DescAbsoluteURL.Get<QelString>().IsEmpty());
    EXPECT_TRUE(table->DescRelativeURL.Get<QelString>().IsEmpty());
    // "DescAbsoluteURL" from the table's side takes both names.
    ASSERT_TRUE(table->DescAbsoluteURL.ConnectSourceObject(video));
    EXPECT_STREQ(table->DescAbsoluteURL.Get<QelString>().Buffer(), "/shaders/a.xml");
    EXPECT_STREQ(table->DescRelativeURL.Get<QelString>().Buffer(), "shaders/a.xml");
}

} // namespace
