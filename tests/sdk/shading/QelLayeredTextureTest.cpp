#include "sdk/object/QelBlob.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelVideo.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelProceduralTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class LayeredTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        layered = QelLayeredTexture::Create(manager, "Stack");
        ASSERT_NE(layered, nullptr);
        for (int i = 0; i < 3; ++i) {
            const char* names[] = {"Base", "Middle", "Top"};
            layers[i] = QelFileTexture::Create(manager, names[i]);
            ASSERT_NE(layers[i], nullptr);
        }
    }
    void TearDown() override { manager->Destroy(); }

    void ConnectAll(QelLayeredTexture* target)
    {
        for (QelTexture* layer : layers) ASSERT_TRUE(target->GetRootProperty().ConnectSourceObject(layer));
    }
    static int Mode(const QelLayeredTexture* texture, int layer)
    {
        int mode = -99;
        EXPECT_TRUE(texture->GetTextureBlendMode(layer, mode));
        return mode;
    }
    static double Alpha(const QelLayeredTexture* texture, int layer)
    {
        double alpha = -99.0;
        EXPECT_TRUE(texture->GetTextureAlpha(layer, alpha));
        return alpha;
    }

    QelManager* manager = nullptr;
    QelLayeredTexture* layered = nullptr;
    QelTexture* layers[3] = {};
};

TEST_F(LayeredTextureTest, EveryConnectedTextureGetsANormalOpaqueRecord)
{
    EXPECT_EQ(layered->GetLayerCount(), 0);
    ConnectAll(layered);
    ASSERT_EQ(layered->GetLayerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Mode(layered, i), kQelLayerBlendNormal);
        EXPECT_EQ(Alpha(layered, i), 1.0);
    }
    // What is not a texture, or arrives at another property, makes no layer.
    QelVideo* clip = QelVideo::Create(manager, "Clip");
    EXPECT_TRUE(layered->GetRootProperty().ConnectSourceObject(clip));
    EXPECT_TRUE(layered->Translation.ConnectSourceObject(QelFileTexture::Create(manager, "Aside")));
    EXPECT_EQ(layered->GetLayerCount(), 3);
    // Nor does this texture becoming a source of another one.
    QelLayeredTexture* outer = QelLayeredTexture::Create(manager, "Outer");
    EXPECT_TRUE(outer->GetRootProperty().ConnectSourceObject(layered));
    EXPECT_EQ(layered->GetLayerCount(), 3);
    EXPECT_EQ(outer->GetLayerCount(), 1);
}

TEST_F(LayeredTextureTest, ALeavingTextureTakesItsOwnRecord)
{
    ConnectAll(layered);
    ASSERT_TRUE(layered->SetTextureBlendMode(0, kQelLayerBlendAdd));
    ASSERT_TRUE(layered->SetTextureBlendMode(1, kQelLayerBlendScreen));
    ASSERT_TRUE(layered->SetTextureBlendMode(2, kQelLayerBlendOverlay));
    ASSERT_TRUE(layered->SetTextureAlpha(2, 0.25));

    ASSERT_TRUE(layered->GetRootProperty().DisconnectSourceObject(layers[1]));
    ASSERT_EQ(layered->GetLayerCount(), 2);
    EXPECT_EQ(Mode(layered, 0), kQelLayerBlendAdd);
    EXPECT_EQ(Mode(layered, 1), kQelLayerBlendOverlay);
    EXPECT_EQ(Alpha(layered, 1), 0.25);

    // A texture destroyed while connected leaves the same way.
    layers[0]->Destroy();
    layers[0] = nullptr;
    ASSERT_EQ(layered->GetLayerCount(), 1);
    EXPECT_EQ(Mode(layered, 0), kQelLayerBlendOverlay);

    // Reconnecting appends a fresh record at the end.
    ASSERT_TRUE(layered->GetRootProperty().ConnectSourceObject(layers[1]));
    ASSERT_EQ(layered->GetLayerCount(), 2);
    EXPECT_EQ(Mode(layered, 1), kQelLayerBlendNormal);
}

TEST_F(LayeredTextureTest, RecordSettersCheckIndexModeAndAlpha)
{
    ConnectAll(layered);
    struct AlphaCase {
        int layer;
        double alpha;
        bool accepted;
    };
    const AlphaCase alphas[] = {
        {0, 0.0, true},   {0, 1.0, true},   {1, 0.5, true},          {1, 1.5, false},    {1, -0.01, false},
        {1, NAN, false},  {3, 0.5, false},  {-1, 0.5, false},        {2, INFINITY, false},
    };
    for (const AlphaCase& c : alphas) {
        double before = -1.0;
        const bool valid = layered->GetTextureAlpha(c.layer, before);
        EXPECT_EQ(layered->SetTextureAlpha(c.layer, c.alpha), c.accepted) << c.layer << " " << c.alpha;
        double after = -1.0;
        EXPECT_EQ(layered->GetTextureAlpha(c.layer, after), valid);
        if (valid) {
            EXPECT_EQ(after, c.accepted ? c.alpha : before);
        }
    }
    // No upper bound on the mode, but no negative one.
    EXPECT_TRUE(layered->SetTextureBlendMode(2, 40));
    EXPECT_EQ(Mode(layered, 2), 40);
    EXPECT_FALSE(layered->SetTextureBlendMode(2, -1));
    EXPECT_EQ(Mode(layered, 2), 40);
    EXPECT_FALSE(layered->SetTextureBlendMode(3, 1));
    int mode = -7;
    EXPECT_FALSE(layered->GetTextureBlendMode(3, mode));
    EXPECT_EQ(mode, -7);
}

TEST_F(LayeredTextureTest, EqualityComparesSourcesAndModesButNotAlphas)
{
    QelLayeredTexture* other = QelLayeredTexture::Create(manager, "Stack 2");
    ConnectAll(layered);
    ConnectAll(other);
    layered->SetTextureAlpha(1, 0.1);
    other->SetTextureAlpha(1, 0.9);
    EXPECT_TRUE(layered->IsEqual(*other));

    other->SetTextureBlendMode(2, kQelLayerBlendDivide);
    EXPECT_FALSE(layered->IsEqual(*other));
    other->SetTextureBlendMode(2, kQelLayerBlendNormal);
    EXPECT_TRUE(layered->IsEqual(*other));

    // Fewer sources, or other source objects, are a difference; so is the texture part.
    other->GetRootProperty().DisconnectSourceObject(layers[2]);
    EXPECT_FALSE(layered->IsEqual(*other));
    other->GetRootProperty().ConnectSourceObject(QelFileTexture::Create(manager, "Top"));
    EXPECT_FALSE(layered->IsEqual(*other));
    QelLayeredTexture* third = QelLayeredTexture::Create(manager, "Stack");
    ConnectAll(third);
    EXPECT_TRUE(layered->IsEqual(*third));
    third->SetBlendMode(kQelTextureBlendModulate); // not compared
    third->SetDefaultAlpha(0.5);                   // compared
    EXPECT_FALSE(layered->IsEqual(*third));
}

TEST_F(LayeredTextureTest, CopyTakesTheRecordsNotTheConnections)
{
    ConnectAll(layered);
    layered->SetTextureBlendMode(1, kQelLayerBlendHue);
    layered->SetTextureAlpha(1, 0.75);
    QelLayeredTexture* copy = QelLayeredTexture::Create(manager, "Copy");
    copy->Copy(*layered);
    EXPECT_EQ(copy->GetLayerCount(), 3);
    EXPECT_EQ(Mode(copy, 1), kQelLayerBlendHue);
    EXPECT_EQ(Alpha(copy, 1), 0.75);
    EXPECT_EQ(copy->GetRootProperty().GetSourceObjectCount(QelTexture::ClassId), 0);
    // Another class of texture is not copied from.
    QelLayeredTexture* untouched = QelLayeredTexture::Create(manager, "Untouched");
    untouched->Copy(*layers[0]);
    EXPECT_EQ(untouched->GetLayerCount(), 0);
    EXPECT_STREQ(untouched->GetName(), "Untouched");
}

TEST(QelLayeredTextureModes, TextsFollowTheNativeTable)
{
    struct Case {
        int mode;
        const char* text;
    };
    const Case cases[] = {
        {kQelLayerBlendTranslucent, "Translucent"}, {kQelLayerBlendAdd, "Add"},
        {kQelLayerBlendNormal, "Normal"},           {kQelLayerBlendScreen, "Screen\t"},
        {kQelLayerBlendHardLight, "Hardlight\t"},   {kQelLayerBlendLighterColor, "Lightercolor"},
        {kQelLayerBlendOverlay, "Overlay"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(QelLayeredTexture::GetBlendModeText(c.mode), c.text);
        EXPECT_EQ(QelLayeredTexture::GetBlendModeFromText(c.text), c.mode);
    }
    EXPECT_EQ(kQelLayerBlendModeCount, 31);
    EXPECT_EQ(QelLayeredTexture::GetBlendModeText(kQelLayerBlendModeCount), nullptr);
    EXPECT_EQ(QelLayeredTexture::GetBlendModeText(-1), nullptr);
    // Without the tab, or unknown, a text reads as "Normal"; so do values outside 0..30.
    EXPECT_EQ(QelLayeredTexture::GetBlendModeFromText("Screen"), kQelLayerBlendNormal);
    EXPECT_EQ(QelLayeredTexture::GetBlendModeFromText("overlay"), kQelLayerBlendNormal);
    EXPECT_EQ(QelLayeredTexture::GetBlendModeFromText(nullptr), kQelLayerBlendNormal);
    EXPECT_EQ(QelLayeredTexture::GetBlendModeFromValue(30), kQelLayerBlendOverlay);
    EXPECT_EQ(QelLayeredTexture::GetBlendModeFromValue(31), kQelLayerBlendNormal);
    EXPECT_EQ(QelLayeredTexture::GetBlendModeFromValue(-2), kQelLayerBlendNormal);
}

TEST_F(LayeredTextureTest, ProceduralTextureKeepsAnOpaqueBlob)
{
    QelProceduralTexture* procedural = QelProceduralTexture::Create(manager, "Noise");
    ASSERT_NE(procedural, nullptr);
    EXPECT_EQ(procedural->GetBlob().GetSize(), 0);
    EXPECT_EQ(procedural->GetMappingType(), kQelTextureMappingUV);
    QelProceduralTexture* other = QelProceduralTexture::Create(manager, "Noise");
    EXPECT_TRUE(procedural->IsEqual(*other));

    const char bytes[] = {'n', 0, 'o', 1, 'i'};
    procedural->SetBlob(QelBlob(bytes, sizeof bytes));
    const QelBlob stored = procedural->GetBlob();
    ASSERT_EQ(stored.GetSize(), int(sizeof bytes));
    EXPECT_EQ(std::memcmp(stored.GetData(), bytes, sizeof bytes), 0);
    EXPECT_FALSE(procedural->IsEqual(*other));
    const char different[] = {'n', 0, 'o', 1, 'j'};
    other->SetBlob(QelBlob(different, sizeof different));
    EXPECT_FALSE(procedural->IsEqual(*other));

    // The blob travels with the property values.
    other->Copy(*procedural);
    EXPECT_TRUE(procedural->IsEqual(*other));

    // Reset empties the blob and the texture members.
    procedural->SetMappingType(kQelTextureMappingBox);
    procedural->Reset();
    EXPECT_EQ(procedural->GetBlob().GetSize(), 0);
    EXPECT_EQ(procedural->GetMappingType(), kQelTextureMappingUV);
    EXPECT_STREQ(procedural->GetNameWithTypePrefix().Buffer(), "ProceduralTexture::Noise");
}

} // namespace
