#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelVideo.h"
#include "sdk/shading/QelFileTexture.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// A clip that refuses every write of its "Path" while the switch is on.
class StubbornVideo : public QelVideo {
public:
    static inline bool refuse = false;
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(StubbornVideo));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) StubbornVideo(manager, name), source);
    }
    bool PropertyNotify(QelPropertyNotifyType type, QelProperty& property) override
    {
        if (refuse && type == kQelPropertyNotifySetRequest && property == Path) return false;
        return QelVideo::PropertyNotify(type, property);
    }

private:
    StubbornVideo(QelManager* manager, const char* name) : QelVideo(manager, name) {}
};

class FileTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        texture = QelFileTexture::Create(manager, "Brick");
        ASSERT_NE(texture, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    // A clip connected as a source of the texture from the texture's side.
    QelVideo* ConnectedVideo(const char* name, QelFileTexture* user = nullptr)
    {
        QelVideo* video = QelVideo::Create(manager, name);
        EXPECT_TRUE((user ? user : texture)->GetRootProperty().ConnectSourceObject(video));
        return video;
    }

    QelManager* manager = nullptr;
    QelFileTexture* texture = nullptr;
};

TEST_F(FileTextureTest, NewFileTextureHoldsItsDefaults)
{
    EXPECT_STREQ(texture->GetFileName(), "");
    EXPECT_STREQ(texture->GetRelativeFileName(), "");
    EXPECT_TRUE(texture->GetMediaName().IsEmpty());
    EXPECT_FALSE(texture->UseMaterial.Get<bool>());
    EXPECT_EQ(texture->GetMaterialUse(), kQelTextureMaterialDefault);
    EXPECT_FALSE(texture->UseMipMap.Get<bool>());
    // The texture's own defaults come along.
    EXPECT_EQ(texture->GetMappingType(), kQelTextureMappingUV);
    EXPECT_EQ(texture->GetBlendMode(), kQelTextureBlendAdditive);
    EXPECT_EQ(texture->GetUVScaling().x, 1.0);
    EXPECT_TRUE(texture->GetRuntimeClassId().Is(QelTexture::ClassId));
    EXPECT_STREQ(texture->GetNameWithTypePrefix().Buffer(), "Texture::Brick");
}

TEST_F(FileTextureTest, FileNamesAreKeptAsGiven)
{
    // Names from scene files are only text here: relative, rooted and foreign forms alike.
    const char* const names[] = {"textures/brick.png", "/srv/scenes/textures/brick.png",
                                 "C:\\Scenes\\textures\\brick.png", "..\\..\\brick.png", "//server/share/b.tga"};
    for (const char* name : names) {
        EXPECT_TRUE(texture->SetFileName(name));
        EXPECT_STREQ(texture->GetFileName(), name);
        EXPECT_TRUE(texture->SetRelativeFileName(name));
        EXPECT_STREQ(texture->GetRelativeFileName(), name);
    }
    EXPECT_FALSE(texture->SetFileName(nullptr));
    EXPECT_FALSE(texture->SetFileName(""));
    EXPECT_FALSE(texture->SetRelativeFileName(""));
    EXPECT_STREQ(texture->GetFileName(), "//server/share/b.tga");
    EXPECT_STREQ(texture->GetRelativeFileName(), "//server/share/b.tga");

    texture->SetMediaName("Bricks");
    EXPECT_STREQ(texture->GetMediaName().Buffer(), "Bricks");
    texture->SetMediaName(nullptr);
    EXPECT_TRUE(texture->GetMediaName().IsEmpty());
}

TEST_F(FileTextureTest, NamesTravelBetweenTextureAndClipBothWays)
{
    QelVideo* video = ConnectedVideo("Clip");
    // Texture to clip, absolute and relative separately.
    EXPECT_TRUE(texture->SetFileName("/scenes/tex/brick.png"));
    EXPECT_STREQ(video->GetFileName().Buffer(), "/scenes/tex/brick.png");
    EXPECT_STREQ(video->GetRelativeFileName(), "");
    EXPECT_TRUE(texture->SetRelativeFileName("tex/brick.png"));
    EXPECT_STREQ(video->GetRelativeFileName(), "tex/brick.png");
    EXPECT_STREQ(video->GetFileName().Buffer(), "/scenes/tex/brick.png");

    // Clip to texture.
    EXPECT_TRUE(video->SetFileName("/scenes/tex/stone.png"));
    EXPECT_STREQ(texture->GetFileName(), "/scenes/tex/stone.png");
    EXPECT_TRUE(video->SetRelativeFileName("tex/stone.png"));
    EXPECT_STREQ(texture->GetRelativeFileName(), "tex/stone.png");

    // A refused name changes neither side.
    EXPECT_FALSE(video->SetFileName(""));
    EXPECT_FALSE(texture->SetRelativeFileName(nullptr));
    EXPECT_STREQ(texture->GetFileName(), "/scenes/tex/stone.png");
    EXPECT_STREQ(video->GetRelativeFileName(), "tex/stone.png");
}

TEST_F(FileTextureTest, AnUnchangedClipNameIsNotHandedOn)
{
    QelVideo* video = ConnectedVideo("Clip");
    EXPECT_TRUE(video->SetFileName("a.png"));
    ASSERT_STREQ(texture->GetFileName(), "a.png");
    // Copying names in bypasses the exchange, so the two now differ.
    QelFileTexture* other = QelFileTexture::Create(manager, "Other");
    other->SetFileName("b.png");
    texture->Copy(*other);
    ASSERT_STREQ(texture->GetFileName(), "b.png");
    // The clip already holds the name: it changes nothing and does not call the texture.
    EXPECT_TRUE(video->SetFileName("a.png"));
    EXPECT_STREQ(texture->GetFileName(), "b.png");
    // A different name reaches the texture again.
    EXPECT_TRUE(video->SetFileName("c.png"));
    EXPECT_STREQ(texture->GetFileName(), "c.png");
}

TEST_F(FileTextureTest, AClipThatKeepsItsOldNameEndsTheExchange)
{
    const QelClassId stubborn = manager->RegisterRuntimeClass("StubbornVideo", QelVideo::ClassId,
                                                              &StubbornVideo::Allocate, nullptr, nullptr);
    ASSERT_TRUE(stubborn.IsValid());
    QelVideo* video = static_cast<QelVideo*>(manager->CreateObject(stubborn, "Stubborn"));
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(texture->GetRootProperty().ConnectSourceObject(video));
    ASSERT_TRUE(texture->SetFileName("first.png"));
    ASSERT_STREQ(video->GetFileName().Buffer(), "first.png");

    // The clip cannot take the new name: it reports that and does not hand the name back, so
    // the two never bounce it between them.
    StubbornVideo::refuse = true;
    EXPECT_TRUE(texture->SetFileName("second.png"));
    EXPECT_STREQ(texture->GetFileName(), "second.png");
    EXPECT_STREQ(video->GetFileName().Buffer(), "first.png");
    EXPECT_FALSE(video->SetFileName("third.png"));
    EXPECT_STREQ(texture->GetFileName(), "second.png");
    StubbornVideo::refuse = false;
}

TEST_F(FileTextureTest, ConnectingFromTheTextureSideHandsOverTheClipNames)
{
    QelVideo* video = QelVideo::Create(manager, "BrickClip");
    video->SetFileName("/media/brick.avi");
    video->SetRelativeFileName("media/brick.avi");
    ASSERT_TRUE(texture->GetRootProperty().ConnectSourceObject(video));
    EXPECT_STREQ(texture->GetFileName(), "/media/brick.avi");
    EXPECT_STREQ(texture->GetRelativeFileName(), "media/brick.avi");
    EXPECT_STREQ(texture->GetMediaName().Buffer(), "BrickClip");

    // From the clip's side nothing is handed over.
    QelFileTexture* second = QelFileTexture::Create(manager, "Second");
    QelVideo* other = QelVideo::Create(manager, "OtherClip");
    other->SetFileName("/media/other.avi");
    ASSERT_TRUE(other->GetRootProperty().ConnectDestinationObject(second));
    EXPECT_EQ(second->GetSourceObject<QelVideo>(0), other);
    EXPECT_STREQ(second->GetFileName(), "");
    EXPECT_TRUE(second->GetMediaName().IsEmpty());
    // Once connected, later names travel either way.
    EXPECT_TRUE(other->SetFileName("/media/later.avi"));
    EXPECT_STREQ(second->GetFileName(), "/media/later.avi");
}

TEST_F(FileTextureTest, ASharedClipCarriesItsNameToTheFirstTextureOnly)
{
    QelVideo* video = ConnectedVideo("Shared");
    QelFileTexture* second = QelFileTexture::Create(manager, "Second");
    ASSERT_TRUE(second->GetRootProperty().ConnectSourceObject(video));
    EXPECT_TRUE(video->SetFileName("shared.png"));
    EXPECT_STREQ(texture->GetFileName(), "shared.png");
    EXPECT_STREQ(second->GetFileName(), "");
    // The second texture still passes its own names to the clip, which hands them to the first.
    EXPECT_TRUE(second->SetFileName("from-second.png"));
    EXPECT_STREQ(video->GetFileName().Buffer(), "from-second.png");
    EXPECT_STREQ(texture->GetFileName(), "from-second.png");
}

TEST_F(FileTextureTest, MaterialUseIsTheInverseOfUseMaterial)
{
    texture->SetMaterialUse(kQelTextureMaterialUseMaterial);
    EXPECT_TRUE(texture->UseMaterial.Get<bool>());
    EXPECT_EQ(texture->GetMaterialUse(), kQelTextureMaterialUseMaterial);
    texture->SetMaterialUse(42);
    EXPECT_FALSE(texture->UseMaterial.Get<bool>());
    EXPECT_EQ(texture->GetMaterialUse(), kQelTextureMaterialDefault);
}

TEST_F(FileTextureTest, CopyAndEqualityCoverTheNames)
{
    QelFileTexture* source = QelFileTexture::Create(manager, "Brick 2");
    source->SetFileName("/a/brick.png");
    source->SetRelativeFileName("brick.png");
    source->SetMediaName("BrickMedia");
    source->SetUVTranslation(QelVector2(0.5, 0.25));
    texture->Copy(*source);
    EXPECT_STREQ(texture->GetFileName(), "/a/brick.png");
    EXPECT_STREQ(texture->GetRelativeFileName(), "brick.png");
    EXPECT_STREQ(texture->GetMediaName().Buffer(), "BrickMedia");
    EXPECT_EQ(texture->GetUVTranslation().y, 0.25);
    EXPECT_TRUE(texture->IsEqual(*source));

    // Relative names are not compared; absolute and media names and "UseMaterial" are.
    texture->SetRelativeFileName("elsewhere/brick.png");
    EXPECT_TRUE(texture->IsEqual(*source));
    texture->SetMediaName("Other");
    EXPECT_FALSE(texture->IsEqual(*source));
    texture->SetMediaName("BrickMedia");
    texture->SetFileName("/b/brick.png");
    EXPECT_FALSE(texture->IsEqual(*source));
    texture->SetFileName("/a/brick.png");
    texture->SetMaterialUse(kQelTextureMaterialUseMaterial);
    EXPECT_FALSE(texture->IsEqual(*source));
}

} // namespace
