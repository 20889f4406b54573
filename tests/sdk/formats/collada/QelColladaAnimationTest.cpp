#include "QelColladaTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelTime.h"

#include <cmath>

namespace {

class ColladaAnimationTest : public ColladaTest {
protected:
    bool ReadAnimated(const std::string& animations, const std::string& transforms, const std::string& clips = "")
    {
        return Read(Doc("<library_animations>" + animations + "</library_animations>" + clips,
                        "<node id=\"n\">" + transforms + "</node>"));
    }
};

TEST_F(ColladaAnimationTest, TranslationsAnimateByWholeVectorOrByComponent)
{
    ASSERT_TRUE(ReadAnimated(Animation("a", "n/translate", "0 1", "0 0 0 1 2 3", 3), "<translate sid=\"translate\">0 0 0</translate>"));
    QelNode* node = Find("n");
    for (const char* channel : {"X", "Y", "Z"}) {
        QelAnimCurve* curve = Curve(node->LclTranslation, channel);
        ASSERT_NE(curve, nullptr) << channel;
        EXPECT_EQ(curve->KeyGetCount(), 2);
    }
    EXPECT_EQ(Curve(node->LclTranslation, "Z")->KeyGetValue(1), 3.0f);

    Reset();
    ASSERT_TRUE(ReadAnimated(Animation("x", "n/translate.X", "0 1", "0 1", 1) + Animation("y", "n/translate.Y", "0 1", "0 2", 1) +
                                 Animation("z", "n/translate.Z", "0 1", "0 3", 1),
                             "<translate sid=\"translate\">0 0 0</translate>"));
    node = Find("n");
    EXPECT_EQ(Curve(node->LclTranslation, "Y")->KeyGetValue(1), 2.0f);
    EXPECT_EQ(Curve(node->LclTranslation, "Z")->KeyGetValue(1), 3.0f);
}

// Every animated property of a node finds its channel by "id/sid" and its suffix, one after another
// on the same node: the visibility, the scaling by component and the rotation angle. The stack is
// in the node's order (a scale written before the rotation would be sampled as a whole).
TEST_F(ColladaAnimationTest, EachPropertyOfANodeFindsItsOwnTarget)
{
    ASSERT_TRUE(ReadAnimated(Animation("v", "n/visibility", "0 1", "1 0", 1) + Animation("s", "n/scale.Y", "0 1", "1 4", 1) +
                                 Animation("r", "n/rotateZ.ANGLE", "0 1", "0 90", 1),
                             "<rotate sid=\"rotateZ\">0 0 1 0</rotate><scale sid=\"scale\">1 1 1</scale>"));
    QelNode* node = Find("n");
    ASSERT_NE(node, nullptr);
    struct Case {
        QelProperty* property;
        const char* channel;
        float last; // 0 when the channel has no curve
    };
    const Case cases[] = {
        {&node->Visibility, nullptr, 0.0f}, {&node->LclScaling, "Y", 4.0f}, {&node->LclScaling, "X", 0.0f},
        {&node->LclRotation, "Z", 90.0f},   {&node->LclRotation, "Y", 0.0f},
    };
    for (const Case& c : cases) {
        QelAnimCurve* curve = Curve(*c.property, c.channel);
        const bool expected = c.last != 0.0f || !c.channel;
        ASSERT_EQ(curve != nullptr, expected) << c.property->GetName() << " " << (c.channel ? c.channel : "");
        if (!curve) continue;
        EXPECT_EQ(curve->KeyGetCount(), 2);
        EXPECT_EQ(curve->KeyGetValue(1), c.last);
    }
}

TEST_F(ColladaAnimationTest, AnAnimationOfSeveralChannelsGivesEachItsOwnSampler)
{
    // Some tools put a node's samplers and channels in one <animation>.
    auto inner = [](const std::string& animation) {
        return animation.substr(animation.find('>') + 1, animation.rfind("</animation>") - animation.find('>') - 1);
    };
    const std::string all = "<animation id=\"all\">" + inner(Animation("tx", "n/translate.X", "0 1", "0 3", 1)) +
                            inner(Animation("ty", "n/translate.Y", "0 1 2", "0 5 6", 1)) +
                            inner(Animation("rz", "n/rotateZ.ANGLE", "0 2", "10 40", 1)) +
                            inner(Animation("m", "n/transform", "0 1",
                                            "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 0 0 0 1 7 0 0 0 1", 16)) +
                            "</animation>";
    ASSERT_TRUE(ReadAnimated(all, "<translate sid=\"translate\">0 0 0</translate><rotate sid=\"rotateZ\">0 0 1 0</rotate>"));
    QelNode* node = Find("n");
    ASSERT_NE(node, nullptr);
    struct Case {
        QelProperty* property;
        const char* channel;
        int keys;
        float last;
    };
    const Case cases[] = {{&node->LclTranslation, "X", 2, 3.0f},
                          {&node->LclTranslation, "Y", 3, 6.0f},
                          {&node->LclRotation, "Z", 2, 40.0f}};
    for (const Case& c : cases) {
        QelAnimCurve* curve = Curve(*c.property, c.channel);
        ASSERT_NE(curve, nullptr) << c.property->GetName() << " " << c.channel;
        ASSERT_EQ(curve->KeyGetCount(), c.keys) << c.property->GetName() << " " << c.channel;
        EXPECT_EQ(curve->KeyGetValue(c.keys - 1), c.last) << c.property->GetName() << " " << c.channel;
    }

    // A node of one matrix takes the matrix channel's sampler from the same kind of animation.
    Reset();
    ASSERT_TRUE(ReadAnimated(all, "<matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"));
    QelAnimCurve* z = Curve(Find("n")->LclTranslation, "Z");
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->KeyGetCount(), 2);
    EXPECT_EQ(z->KeyGetValue(1), 7.0f);
}

// Exporters may put every sampler and channel of a scene in one <animation>: the reader indexes
// such an animation's children, and each node must still get its own sampler. Node k moves to
// k + 1 in X; node 0's second channel on its target is read as its first, as in a small animation;
// a sampler id given twice names its first; the animation's unit scales every curve.
TEST_F(ColladaAnimationTest, OneAnimationOfAWholeSceneGivesEachNodeItsOwnSampler)
{
    auto inner = [](const std::string& animation) {
        return animation.substr(animation.find('>') + 1, animation.rfind("</animation>") - animation.find('>') - 1);
    };
    constexpr int kNodes = 12;
    for (const bool withUnit : {false, true}) {
        SCOPED_TRACE(withUnit ? "with a unit" : "without a unit");
        std::string all = std::string("<animation id=\"all\">") + (withUnit ? "<asset><unit meter=\"1\"/></asset>" : "");
        std::string nodes;
        for (int k = 0; k < kNodes; ++k) {
            const std::string id = "n" + std::to_string(k);
            all += inner(Animation("a" + id, id + "/translate.X", "0 1", "0 " + std::to_string(k + 1), 1));
            nodes += "<node id=\"" + id + "\"><translate sid=\"translate\">0 0 0</translate></node>";
        }
        all += inner(Animation("again", "n0/translate.X", "0 1 2", "0 50 60", 1));
        // A second sampler of node 3's id comes too late to be the one its channel names.
        all += "<sampler id=\"an3-s\"><input semantic=\"INPUT\" source=\"#again-in\"/>"
               "<input semantic=\"OUTPUT\" source=\"#again-out\"/></sampler>";
        // A channel whose sampler is missing reads nothing.
        all += "<channel source=\"#nowhere\" target=\"n1/translate.Y\"/></animation>";
        ASSERT_TRUE(Read(Doc("<library_animations>" + all + "</library_animations>", nodes)));
        const float scale = withUnit ? 100.0f : 1.0f;
        for (int k = 0; k < kNodes; ++k) {
            QelNode* node = Find(("n" + std::to_string(k)).c_str());
            ASSERT_NE(node, nullptr) << k;
            QelAnimCurve* curve = Curve(node->LclTranslation, "X");
            ASSERT_NE(curve, nullptr) << k;
            ASSERT_EQ(curve->KeyGetCount(), 2) << k;
            EXPECT_EQ(curve->KeyGetValue(1), float(k + 1) * scale) << k;
        }
        EXPECT_EQ(Curve(Find("n1")->LclTranslation, "Y"), nullptr);
        Reset();
    }
}

TEST_F(ColladaAnimationTest, ChannelsWithoutCurvesKeepWhatLaterElementsOfTheStackSet)
{
    // The animated rotateZ comes first, as DCC tools write the stack: the static angles of rotateY
    // and rotateX, and a second translation, are read after its curve node is made.
    ASSERT_TRUE(ReadAnimated(Animation("rz", "n/rotateZ.ANGLE", "0 1", "30 60", 1) +
                                 Animation("tx", "n/translate.X", "0 1", "1 2", 1),
                             "<translate sid=\"translate\">1 2 3</translate><translate>0 0 4</translate>"
                             "<rotate sid=\"rotateZ\">0 0 1 30</rotate><rotate sid=\"rotateY\">0 1 0 20</rotate>"
                             "<rotate sid=\"rotateX\">1 0 0 10</rotate>"));
    QelNode* node = Find("n");
    ASSERT_NE(node, nullptr);
    QelTime half;
    half.SetSeconds(0.5);
    const QelVector4 rotation = node->EvaluateLocalRotation(half);
    EXPECT_NEAR(rotation.x, 10.0, 1e-4);
    EXPECT_NEAR(rotation.y, 20.0, 1e-4);
    EXPECT_NEAR(rotation.z, 45.0, 1e-4);
    const QelVector4 translation = node->EvaluateLocalTranslation(half);
    EXPECT_NEAR(translation.x, 1.5, 1e-4);
    EXPECT_NEAR(translation.y, 2.0, 1e-4);
    EXPECT_NEAR(translation.z, 7.0, 1e-4);
}

// A node's translation is the sum of its translate elements; an animated one moves it from the
// place the fixed ones give, whether they come before it or after it.
TEST_F(ColladaAnimationTest, FixedTranslatesCarryTheAnimatedOne)
{
    const std::string whole = Animation("t", "n/translate", "0 1", "0 0 0 1 2 0", 3);
    const std::string byX = Animation("x", "n/translate.X", "0 1", "0 1", 1);
    struct Case {
        const char* label;
        std::string animations;
        std::string transforms;
        QelDouble3 start;
        QelDouble3 end;
    };
    const Case cases[] = {
        {"origin first", whole, "<translate sid=\"origin\">0 0 2</translate><translate sid=\"translate\">0 0 0</translate>",
         {0, 0, 2}, {1, 2, 2}},
        {"origin last", whole, "<translate sid=\"translate\">0 0 0</translate><translate sid=\"origin\">0 0 2</translate>",
         {0, 0, 2}, {1, 2, 2}},
        {"unnamed first, one channel", byX, "<translate>5 0 4</translate><translate sid=\"translate\">0 3 0</translate>",
         {5, 3, 4}, {6, 3, 4}},
        {"origin first, one channel", byX, "<translate sid=\"origin\">-2 1 0</translate><translate sid=\"translate\">0 0 0</translate>",
         {-2, 1, 0}, {-1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        ASSERT_TRUE(ReadAnimated(c.animations, c.transforms));
        QelNode* node = Find("n");
        ASSERT_NE(node, nullptr);
        for (const auto& [seconds, expected] : {std::pair{0.0, c.start}, std::pair{1.0, c.end}}) {
            QelTime time;
            time.SetSeconds(seconds);
            const QelVector4 translation = node->EvaluateLocalTranslation(time);
            EXPECT_NEAR(translation.x, expected[0], 1e-5) << seconds;
            EXPECT_NEAR(translation.y, expected[1], 1e-5) << seconds;
            EXPECT_NEAR(translation.z, expected[2], 1e-5) << seconds;
        }
    }
}

TEST_F(ColladaAnimationTest, RotationAnglesAnimateTheirAxisChannel)
{
    ASSERT_TRUE(ReadAnimated(Animation("r", "n/rotateY.ANGLE", "0 2", "10 50", 1) +
                                 Animation("bad", "n/rotateY(0)(0)", "0 1", "1 1", 1),
                             "<rotate sid=\"rotateY\">0 1 0 10</rotate>"));
    QelAnimCurve* curve = Curve(Find("n")->LclRotation, "Y");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->KeyGetCount(), 2);
    EXPECT_NEAR(At(curve, 1.0), 30.0f, 1e-4); // linear by default
    EXPECT_EQ(Curve(Find("n")->LclRotation, "X"), nullptr);
}

// A channel binds to the node whose id its target starts with, ids holding "/" included; a node
// whose id only begins another node's target stays still.
TEST_F(ColladaAnimationTest, TargetsFindTheirNodeWhateverSlashesTheIdsHold)
{
    struct Case {
        const char* id;
        const char* target;
        int keys; // on the node's Y rotation; 0: no curve
    };
    const Case cases[] = {
        {"n", "n/rotateY.ANGLE", 2},
        {"a/b", "a/b/rotateY.ANGLE", 2},
        {"a/b/c", "a/b/c/rotateY.ANGLE", 2},
        {"a", "a/b/rotateY.ANGLE", 0},
        {"m", "n/rotateY.ANGLE", 0},
        {"n", "#n/rotateY.ANGLE", 2},
    };
    for (const Case& c : cases) {
        Reset();
        const std::string node = std::string("<node id=\"") + c.id + "\" name=\"N\"><rotate sid=\"rotateY\">0 1 0 10</rotate></node>";
        ASSERT_TRUE(Read(Doc("<library_animations>" + Animation("r", c.target, "0 2", "10 50", 1) + "</library_animations>", node)))
            << c.id;
        QelAnimCurve* curve = Curve(Find("N")->LclRotation, "Y");
        EXPECT_EQ(curve ? curve->KeyGetCount() : 0, c.keys) << c.id << " " << c.target;
    }
}

TEST_F(ColladaAnimationTest, InterpolationsGiveTheirKeyKinds)
{
    ASSERT_TRUE(ReadAnimated(Animation("v", "n/translate.X", "0 1 2 3", "0 10 20 30", 1, "STEP LINEAR CARDINAL LINEAR"),
                             "<translate sid=\"translate\">0 0 0</translate>"));
    QelAnimCurve* curve = Curve(Find("n")->LclTranslation, "X");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->KeyGetInterpolation(0), 2u);
    EXPECT_EQ(curve->KeyGetInterpolation(1), 4u);
    EXPECT_EQ(curve->KeyGetInterpolation(2), 8u);
    EXPECT_NEAR(At(curve, 0.5), 0.0f, 1e-5);  // STEP holds
    EXPECT_NEAR(At(curve, 1.5), 15.0f, 1e-4); // LINEAR interpolates
    EXPECT_TRUE(HasNote("Warning: This interpolation type is not supported: CARDINAL It will be interpreted as BEZIER."));
}

TEST_F(ColladaAnimationTest, BezierAndHermiteTangentsGiveSlopes)
{
    // Key 0 BEZIER with a 2-D out-tangent at its own time: slope 0 on that side. Key 1 BEZIER
    // followed by a LINEAR key: its next-left slope is the straight segment's.
    ASSERT_TRUE(ReadAnimated(Animation("b", "n/translate.X", "0 1 2", "0 10 30", 1, "BEZIER BEZIER LINEAR",
                                       "0 0 0.5 5 1.5 25", "0 7 1.5 12 2.5 30", 2),
                             "<translate sid=\"translate\">0 0 0</translate>"));
    QelAnimCurve* curve = Curve(Find("n")->LclTranslation, "X");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->KeyGetRightSlope(0), 0.0f);
    EXPECT_NEAR(curve->KeyGetLeftSlope(2), 20.0f, 1e-4);
    EXPECT_NEAR(curve->KeyGetRightSlope(1), 4.0f, 1e-4); // (12 - 10) / (1.5 - 1)

    Reset();
    ASSERT_TRUE(ReadAnimated(Animation("h", "n/translate.X", "0 1", "0 10", 1, "HERMITE HERMITE", "0.5 0.5", "2 2"),
                             "<translate sid=\"translate\">0 0 0</translate>"));
    curve = Curve(Find("n")->LclTranslation, "X");
    ASSERT_NE(curve, nullptr);
    EXPECT_NEAR(curve->KeyGetRightSlope(0), 20.0f, 1e-4); // (10 - 0) * 2 / 1
    EXPECT_NEAR(curve->KeyGetLeftSlope(1), 5.0f, 1e-4);   // (10 - 0) * 0.5 / 1
}

TEST_F(ColladaAnimationTest, ShortOutputsAreRefusedAndUnitsScaleOnlyWhenTheyDiffer)
{
    // 10 times, 8 values: no key is made up; the animation is refused with a warning.
    std::string animation = Animation("s", "n/translate.X", "0 1 2 3 4 5 6 7 8 9", "1 1 1 1 1 1 1 1", 1);
    ASSERT_TRUE(ReadAnimated(animation, "<translate sid=\"translate\">0 0 0</translate>"));
    QelAnimCurve* curve = Curve(Find("n")->LclTranslation, "X");
    EXPECT_EQ(curve ? curve->KeyGetCount() : 0, 0);
    EXPECT_TRUE(HasNoteStarting("Warning: ")) << ::testing::PrintToString(Notes());

    Reset();
    ASSERT_TRUE(ReadAnimated(Animation("u", "n/translate.X", "0 1", "1 2", 1, "", "", "", 1,
                                       "<asset><unit meter=\"0.01\"/></asset>") +
                                 Animation("m", "n/translate.Y", "0 1", "1 2", 1, "", "", "", 1,
                                           "<asset><unit meter=\"1\"/></asset>"),
                             "<translate sid=\"translate\">0 0 0</translate>"));
    EXPECT_EQ(Curve(Find("n")->LclTranslation, "X")->KeyGetValue(1), 2.0f);
    EXPECT_EQ(Curve(Find("n")->LclTranslation, "Y")->KeyGetValue(1), 200.0f);
}

TEST_F(ColladaAnimationTest, ClipsGiveStacksAndMatricesGiveTransformCurves)
{
    const std::string clips = "<library_animation_clips><animation_clip id=\"first\"><instance_animation url=\"#m\"/>"
                              "</animation_clip><animation_clip id=\"second\"><instance_animation url=\"#m\"/>"
                              "<instance_animation url=\"#twelve\"/></animation_clip><animation_clip id=\"unused\"/>"
                              "</library_animation_clips>";
    ASSERT_TRUE(ReadAnimated(Animation("m", "n/matrix", "0 1",
                                       "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
                                       "1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1",
                                       16) +
                                 Animation("twelve", "n/transform", "0 1", "1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1 0", 12),
                             "<matrix sid=\"matrix\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>", clips));
    // The animation goes to the first clip naming it; an unused clip makes no stack.
    ASSERT_NE(LayerOf("first"), nullptr);
    EXPECT_EQ(LayerOf("second"), nullptr);
    EXPECT_EQ(LayerOf("unused"), nullptr);
    QelNode* node = Find("n");
    QelAnimCurve* y = Curve(node->LclTranslation, "Y", "first");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->KeyGetValue(1), 6.0f);
    EXPECT_NE(Curve(node->LclScaling, "Z", "first"), nullptr);
    EXPECT_EQ(Curve(node->LclTranslation, "X"), nullptr); // the 12-value one is skipped
}

TEST_F(ColladaAnimationTest, ClipsNameTheirAnimationsByUrlsEscapedOrNot)
{
    // Exporters escape in a URL what an animation's id may hold and a URL may not.
    for (const char* url : {"#walk\xC3\xA9", "#walk%C3%A9"}) {
        SCOPED_TRACE(url);
        Reset();
        const std::string clips = std::string("<library_animation_clips><animation_clip id=\"walking\">"
                                              "<instance_animation url=\"") + url + "\"/></animation_clip></library_animation_clips>";
        ASSERT_TRUE(ReadAnimated(Animation("walk\xC3\xA9", "n/translate.X", "0 1", "0 5", 1),
                                 "<translate sid=\"translate\">0 0 0</translate>", clips));
        QelAnimCurve* x = Curve(Find("n")->LclTranslation, "X", "walking");
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->KeyGetValue(1), 5.0f);
    }
}

} // namespace
