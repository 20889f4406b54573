#include "sdk/object/QelManager.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelProceduralTexture.h"

#include <gtest/gtest.h>

namespace {

class SceneShadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    // The one clip connected as a source of the object.
    static QelVideo* OnlyVideo(const QelObject* user)
    {
        EXPECT_EQ(user->GetSourceObjectCount<QelVideo>(), 1) << user->GetName();
        return user->GetSourceObject<QelVideo>(0);
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
};

TEST_F(SceneShadingTest, TextureAndVideoRowsFollowMemberOrder)
{
    QelFileTexture* file = QelFileTexture::CreateInContainer(scene, "Wood");
    QelLayeredTexture* layered = QelLayeredTexture::CreateInContainer(scene, "Stack");
    QelVideo* clip = QelVideo::CreateInContainer(scene, "Clip");
    QelProceduralTexture* procedural = QelProceduralTexture::Create(manager, "Noise");
    ASSERT_TRUE(file && layered && clip && procedural);
    EXPECT_TRUE(scene->AddTexture(procedural));

    ASSERT_EQ(scene->GetTextureCount(), 3);
    EXPECT_EQ(scene->TextureCount(), 3);
    EXPECT_EQ(scene->GetTexture(0), file);
    EXPECT_EQ(scene->GetTexture(1), layered);
    EXPECT_EQ(scene->TextureAt(2), procedural);
    EXPECT_EQ(scene->GetTexture(3), nullptr);
    EXPECT_EQ(scene->GetTexture(-1), nullptr);
    EXPECT_EQ(scene->GetTextureByName("Stack"), layered);
    EXPECT_EQ(scene->GetTextureByName("stack"), nullptr);
    EXPECT_EQ(scene->GetTextureByName("Clip"), nullptr);
    EXPECT_EQ(scene->GetTextureByName(nullptr), nullptr);

    QelArray<QelTexture*> textures;
    textures.Add(nullptr); // stale content goes
    scene->FillTextureArray(textures);
    ASSERT_EQ(textures.GetCount(), 3);
    EXPECT_EQ(textures[2], procedural);

    EXPECT_TRUE(scene->RemoveTexture(layered));
    EXPECT_FALSE(scene->RemoveTexture(layered));
    EXPECT_EQ(scene->GetTextureCount(), 2);
    EXPECT_EQ(scene->GetTexture(1), procedural);

    ASSERT_EQ(scene->GetVideoCount(), 1);
    EXPECT_EQ(scene->GetVideo(0), clip);
    EXPECT_EQ(scene->GetVideo(1), nullptr);
    QelVideo* second = QelVideo::Create(manager, "Second");
    EXPECT_TRUE(scene->AddVideo(second));
    EXPECT_EQ(scene->GetVideo(1), second);
    EXPECT_TRUE(scene->RemoveVideo(clip));
    EXPECT_EQ(scene->GetVideoCount(), 1);
    EXPECT_EQ(scene->GetVideo(0), second);
    EXPECT_FALSE(scene->AddVideo(nullptr));
}

TEST_F(SceneShadingTest, MediaVideosAreMadeOnceForNamedTextures)
{
    QelFileTexture* named = QelFileTexture::CreateInContainer(scene, "Wood");
    named->SetFileName("/scenes/tex/wood.png");
    named->SetRelativeFileName("tex/wood.png");
    QelFileTexture* withMedia = QelFileTexture::CreateInContainer(scene, "Stone");
    withMedia->SetRelativeFileName("tex\\stone.tga");
    withMedia->SetMediaName("StoneMedia");
    QelFileTexture* unnamed = QelFileTexture::CreateInContainer(scene, "Blank");
    QelFileTexture* alreadyClipped = QelFileTexture::CreateInContainer(scene, "Clipped");
    QelVideo* own = QelVideo::Create(manager, "Own");
    own->SetFileName("/own.avi");
    ASSERT_TRUE(alreadyClipped->GetRootProperty().ConnectSourceObject(own));

    scene->CreateMediaVideos();

    QelVideo* wood = OnlyVideo(named);
    ASSERT_NE(wood, nullptr);
    EXPECT_STREQ(wood->GetName(), "Wood");
    EXPECT_STREQ(wood->GetFileName().Buffer(), "/scenes/tex/wood.png");
    EXPECT_STREQ(wood->GetRelativeFileName(), "tex/wood.png");
    // Named after the media name; the texture keeps its names.
    QelVideo* stone = OnlyVideo(withMedia);
    ASSERT_NE(stone, nullptr);
    EXPECT_STREQ(stone->GetName(), "StoneMedia");
    EXPECT_TRUE(stone->GetFileName().IsEmpty());
    EXPECT_STREQ(stone->GetRelativeFileName(), "tex\\stone.tga");
    EXPECT_STREQ(withMedia->GetRelativeFileName(), "tex\\stone.tga");
    EXPECT_STREQ(withMedia->GetMediaName().Buffer(), "StoneMedia");
    // No names, no clip; an existing clip is kept.
    EXPECT_EQ(unnamed->GetSourceObjectCount<QelVideo>(), 0);
    EXPECT_EQ(OnlyVideo(alreadyClipped), own);
    const int sceneVideos = scene->GetVideoCount();

    // Repeating makes nothing new.
    scene->CreateMediaVideos();
    EXPECT_EQ(OnlyVideo(named), wood);
    EXPECT_EQ(OnlyVideo(withMedia), stone);
    EXPECT_EQ(unnamed->GetSourceObjectCount<QelVideo>(), 0);
    EXPECT_EQ(scene->GetVideoCount(), sceneVideos);
}

TEST_F(SceneShadingTest, MediaVideosSkipReferencesAndNonMembers)
{
    QelFileTexture* original = QelFileTexture::CreateInContainer(scene, "Original");
    original->SetFileName("/tex/a.png");
    QelFileTexture* reference = static_cast<QelFileTexture*>(original->Clone(1, scene));
    ASSERT_NE(reference, nullptr);
    ASSERT_TRUE(reference->IsAReference());
    reference->SetFileName("/tex/b.png");
    QelFileTexture* outside = QelFileTexture::Create(manager, "Outside");
    outside->SetFileName("/tex/c.png");

    scene->CreateMediaVideos();
    EXPECT_EQ(original->GetSourceObjectCount<QelVideo>(), 1);
    EXPECT_EQ(reference->GetSourceObjectCount<QelVideo>(), 0);
    EXPECT_EQ(outside->GetSourceObjectCount<QelVideo>(), 0);
}

TEST_F(SceneShadingTest, MediaVideosForLightsNamingAFile)
{
    QelNode* lit = QelNode::CreateInContainer(scene, "Lit");
    QelLight* gobo = QelLight::CreateInContainer(scene, "Gobo");
    ASSERT_TRUE(lit && gobo);
    lit->SetNodeAttribute(gobo);
    gobo->FileName.Set(QelString("C:\\lights\\gobo.tga"));
    QelNode* plain = QelNode::CreateInContainer(scene, "Plain");
    QelLight* bare = QelLight::CreateInContainer(scene, "Bare");
    plain->SetNodeAttribute(bare);

    scene->CreateMediaVideos();
    QelVideo* video = OnlyVideo(lit);
    ASSERT_NE(video, nullptr);
    // Named after the file-name part, extension included; the path is kept as given.
    EXPECT_STREQ(video->GetName(), "gobo.tga");
    EXPECT_STREQ(video->GetFileName().Buffer(), "C:\\lights\\gobo.tga");
    EXPECT_EQ(plain->GetSourceObjectCount<QelVideo>(), 0);
    EXPECT_EQ(gobo->GetSourceObjectCount<QelVideo>(), 0);

    scene->CreateMediaVideos();
    EXPECT_EQ(OnlyVideo(lit), video);
    EXPECT_EQ(plain->GetSourceObjectCount<QelVideo>(), 0);
}

TEST_F(SceneShadingTest, MediaVideosForBindingTableDescriptions)
{
    QelBindingTable* described = QelBindingTable::CreateInContainer(scene, "Lambert");
    QelBindingTable* relativeOnly = QelBindingTable::CreateInContainer(scene, "Phong");
    QelBindingTable* empty = QelBindingTable::CreateInContainer(scene, "Empty");
    ASSERT_TRUE(described && relativeOnly && empty);
    described->DescAbsoluteURL.Set(QelString("/shaders/lambert.xml"));
    described->DescRelativeURL.Set(QelString("shaders/lambert.xml"));
    relativeOnly->DescRelativeURL.Set(QelString("shaders\\phong.xml"));

    scene->CreateMediaVideos();
    ASSERT_EQ(described->DescAbsoluteURL.GetSourceObjectCount(QelVideo::ClassId), 1);
    QelVideo* video = static_cast<QelVideo*>(described->DescAbsoluteURL.GetSourceObject(QelVideo::ClassId, 0));
    EXPECT_STREQ(video->GetName(), "Lambert");
    EXPECT_STREQ(video->GetFileName().Buffer(), "/shaders/lambert.xml");
    EXPECT_STREQ(video->GetRelativeFileName(), "shaders/lambert.xml");
    EXPECT_TRUE(scene->IsMember(video));
    ASSERT_EQ(relativeOnly->DescAbsoluteURL.GetSourceObjectCount(QelVideo::ClassId), 1);
    QelVideo* phong = static_cast<QelVideo*>(relativeOnly->DescAbsoluteURL.GetSourceObject(QelVideo::ClassId, 0));
    EXPECT_TRUE(phong->GetFileName().IsEmpty());
    EXPECT_STREQ(relativeOnly->DescRelativeURL.Get<QelString>().Buffer(), "shaders\\phong.xml");
    EXPECT_EQ(empty->DescAbsoluteURL.GetSourceObjectCount(QelVideo::ClassId), 0);

    const int videos = scene->GetVideoCount();
    EXPECT_EQ(videos, 2);
    scene->CreateMediaVideos();
    EXPECT_EQ(scene->GetVideoCount(), videos);
    EXPECT_EQ(described->DescAbsoluteURL.GetSourceObjectCount(QelVideo::ClassId), 1);
}

} // namespace
