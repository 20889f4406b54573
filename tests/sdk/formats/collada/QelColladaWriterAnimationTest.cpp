// The COLLADA writer's animations: transform channels or sampled matrices, visibility, light and
// camera values and morph weights, written and read back.
#include "QelColladaWriterTestSupport.h"

class ColladaWriterAnimationTest : public ColladaWriterTest {
public:
    static std::vector<double> Numbers(xmlNode* source)
    {
        std::vector<double> values;
        for (xmlNode* child = source ? source->children : nullptr; child; child = child->next)
            if (QelColladaIsNamed(child, "float_array")) {
                std::istringstream in(Text(child));
                for (double v; in >> v;) values.push_back(v);
            }
        return values;
    }
    static std::string Target(xmlNode* animation)
    {
        return Attr(QelColladaFindChild(animation, "channel"), "target");
    }
};

TEST_F(ColladaWriterAnimationTest, TransformChannelsAreWrittenBesideTheNodesAnimation)
{
    QelNode* node = AddNode("N");
    Keys(node->LclTranslation, "X", {{0, 0}, {1, 10}});
    QelAnimCurve* rotation = Keys(node->LclRotation, "Z", {{0, 0}, {0.5, 30}, {1, 90}}, 8);
    rotation->KeySetRightSlope(0, 40.0f);
    rotation->KeySetLeftSlope(2, 120.0f);
    Keys(node->LclScaling, "Y", {{0, 1}, {1, 2}}, 2);
    Keys(node->LclTranslation, "Y", {{0.5, 4}});
    ASSERT_NE(Export(), "<failed>");
    xmlNode* library = QelColladaFindChild(xmlDocGetRootElement(document), "library_animations");
    ASSERT_NE(library, nullptr);
    std::vector<std::string> ids;
    for (xmlNode* child = library->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) ids.push_back(Attr(child, "id") + "|" + Target(child));
    // The single-key curve writes nothing; the node's own element stays empty in this form.
    EXPECT_EQ(ids, (std::vector<std::string>{"N-anim|", "N-translate.X-anim|N/translate.X",
                                             "N-rotateZ.ANGLE-anim|N/rotateZ.ANGLE", "N-scale.Y-anim|N/scale.Y"}));
    EXPECT_EQ(ChildNames(ById("N-anim")), std::vector<std::string>{});
    EXPECT_EQ(Numbers(ById("N-translate.X-input")), (std::vector<double>{0, 1}));
    EXPECT_EQ(Numbers(ById("N-translate.X-output")), (std::vector<double>{0, 10}));
    EXPECT_EQ(Text(QelColladaFindChild(ById("N-translate.X-interpolation"), "Name_array")), "\n LINEAR LINEAR");
    EXPECT_EQ(ById("N-translate.X-intan"), nullptr);
    EXPECT_NE(ById("N-rotateZ.ANGLE-intan"), nullptr);
    const std::vector<double> in = Numbers(ById("N-rotateZ.ANGLE-intan"));
    const std::vector<double> out = Numbers(ById("N-rotateZ.ANGLE-outtan"));
    ASSERT_EQ(in.size(), 6u);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(in[0], 0.0);
    EXPECT_EQ(out[4], 0.0);
    EXPECT_EQ(Text(QelColladaFindChild(ById("N-scale.Y-interpolation"), "Name_array")), "\n STEP STEP");
    // The translation element is written although its value is 0: it is animated.
    EXPECT_EQ(Transforms(ById("N")).front(), "translate translate: 0.000000 0.000000 0.000000");

    ReadBack();
    QelNode* backNode = BackNode("N");
    QelAnimCurve* tx = BackCurve(back, backNode->LclTranslation, "X");
    QelAnimCurve* rz = BackCurve(back, backNode->LclRotation, "Z");
    QelAnimCurve* sy = BackCurve(back, backNode->LclScaling, "Y");
    ASSERT_NE(tx, nullptr);
    ASSERT_NE(rz, nullptr);
    ASSERT_NE(sy, nullptr);
    for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        EXPECT_NEAR(ValueAt(tx, t), 10 * t, 1e-4) << t;
        EXPECT_NEAR(ValueAt(rz, t), ValueAt(rotation, t), 2e-3) << t;
        EXPECT_NEAR(ValueAt(sy, t), t < 1 ? 1.0 : 2.0, 1e-6) << t;
    }
}

TEST_F(ColladaWriterAnimationTest, ChannelsTargetTheNodesIdAndTakesComeBackAsTakes)
{
    // Both transform forms; the node is written with an id that differs from its name.
    for (const bool singleMatrix : {false, true}) {
        Reset();
        QelNode* node = AddNode("Box");
        QelProperty id = QelProperty::Create(node, QelGetStandardDataType(kQelDataTypeZString), "COLLADA_ID", "", true);
        id.Set(QelString("box-node"));
        Keys(node->LclTranslation, "X", {{0, 0}, {1, 10}});
        Keys(node->LclRotation, "Y", {{0, 0}, {1, 90}});
        // A second take turning the same node about Z.
        QelAnimStack* second = QelAnimStack::CreateInContainer(scene, "Spin");
        QelAnimLayer* secondLayer = QelAnimLayer::CreateInContainer(scene, "Base");
        second->AddMember(secondLayer);
        QelAnimCurve* spin = node->LclRotation.GetCurve(secondLayer, node->LclRotation.GetName(), "Z", true);
        spin->KeyModifyBegin();
        spin->ResizeKeyBuffer(2);
        for (int k = 0; k < 2; ++k) {
            QelTime time;
            time.SetSeconds(k * 2.0);
            spin->KeySetAll(k, time, float(k * 45), 4, 0x100, 0, 0, 0, 1.0f / 3, 1.0f / 3, 0, 0);
        }
        spin->KeyModifyEnd();
        QelTime end;
        end.SetSeconds(2.0);
        second->SetLocalTimeSpan(QelTimeSpan(QelTime(), end));
        ASSERT_NE(Export({singleMatrix, false, 30.0}), "<failed>") << singleMatrix;
        EXPECT_EQ(Attr(ById("box-node"), "name"), "Box");
        xmlNode* clips = QelColladaFindChild(xmlDocGetRootElement(document), "library_animation_clips");
        std::vector<std::string> clipIds;
        for (xmlNode* clip = QelColladaFindChild(clips, "animation_clip"); clip;
             clip = QelColladaFindChild(clips, "animation_clip", clip))
            clipIds.push_back(Attr(clip, "id"));
        EXPECT_EQ(clipIds, (std::vector<std::string>{"Take", "Spin"})) << singleMatrix;

        ReadBack();
        QelNode* backNode = BackNode("Box");
        ASSERT_NE(backNode, nullptr);
        QelAnimCurve* tx = BackCurve(back, backNode->LclTranslation, "X", "Take");
        QelAnimCurve* ry = BackCurve(back, backNode->LclRotation, "Y", "Take");
        QelAnimCurve* rz = BackCurve(back, backNode->LclRotation, "Z", "Spin");
        ASSERT_NE(tx, nullptr) << singleMatrix;
        ASSERT_NE(ry, nullptr) << singleMatrix;
        ASSERT_NE(rz, nullptr) << singleMatrix;
        EXPECT_NEAR(ValueAt(tx, 0.5), 5.0, 1e-3) << singleMatrix;
        EXPECT_NEAR(ValueAt(ry, 0.5), 45.0, 1e-2) << singleMatrix;
        EXPECT_NEAR(ValueAt(rz, 1.0), 22.5, 1e-2) << singleMatrix;
        // The takes come back as the scene's two takes and no other.
        std::vector<std::string> stacks;
        for (QelAnimStack* stack : AllIn<QelAnimStack>(back)) stacks.push_back(stack->GetName());
        EXPECT_EQ(stacks, (std::vector<std::string>{"Take", "Spin"})) << singleMatrix;
        // The take's span comes back with it.
        QelAnimStack* spinBack = back->FindAnimStack("Spin");
        ASSERT_NE(spinBack, nullptr);
        EXPECT_NEAR(spinBack->GetLocalTimeSpan().GetStop().GetSeconds(), 2.0, 1e-6) << singleMatrix;
    }
}

TEST_F(ColladaWriterAnimationTest, ASingleMatrixIsSampledAtTheFrameRate)
{
    struct Case {
        double rate;
        size_t samples;
    };
    for (const Case& c : {Case{30.0, 31}, Case{24.0, 25}}) {
        Reset();
        QelNode* parent = AddNode("P");
        parent->LclTranslation.Set(QelDouble3(0, 1, 0));
        QelNode* node = AddNode("N", parent);
        Keys(node->LclTranslation, "X", {{0, 0}, {1, 10}});
        ASSERT_NE(Export({true, false, c.rate}), "<failed>");
        xmlNode* inner = QelColladaFindChild(ById("N-anim"), "animation");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(Target(inner), "N/matrix");
        const std::vector<double> times = Numbers(ById("N-Matrix-animation-input"));
        ASSERT_EQ(times.size(), c.samples) << c.rate;
        EXPECT_NEAR(times[1], 1.0 / c.rate, 1e-6);
        EXPECT_NEAR(times.back(), 1.0, 1e-6);
        const std::vector<double> matrices = Numbers(ById("N-Matrix-animation-output-transform"));
        ASSERT_EQ(matrices.size(), c.samples * 16);
        // The local matrix: translation x is the fourth value, the parent's offset is not in it.
        EXPECT_NEAR(matrices[16 * (c.samples - 1) + 3], 10.0, 1e-6);
        EXPECT_NEAR(matrices[16 * (c.samples - 1) + 7], 0.0, 1e-6);
        EXPECT_EQ(Text(QelColladaFindChild(ById("N-Interpolations"), "Name_array")).find("STEP"), std::string::npos);

        ReadBack();
        QelAnimCurve* tx = BackCurve(back, BackNode("N")->LclTranslation, "X");
        ASSERT_NE(tx, nullptr);
        EXPECT_EQ(size_t(tx->KeyGetCount()), c.samples);
        EXPECT_NEAR(ValueAt(tx, 0.5), 5.0, 1e-4);
    }
}

TEST_F(ColladaWriterAnimationTest, ASampledMatrixOfAVeryLongSpanStaysWithinItsBound)
{
    // One stray key hours away: at thirty frames a second, 300,001 matrices.
    QelNode* node = AddNode("N");
    QelAnimCurve* curve = Keys(node->LclTranslation, "X", {{0, 0}, {1, 10}, {10000, 20}});
    ASSERT_NE(Export({true, false, 30.0}), "<failed>");
    const std::vector<double> times = Numbers(ById("N-Matrix-animation-input"));
    ASSERT_GE(times.size(), 2u);
    EXPECT_LE(times.size(), size_t(1 << 16));
    EXPECT_EQ(times.front(), 0.0);
    EXPECT_GT(times.back(), 9999.0);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_TRUE(HasNoteStarting("Warning: The animation of node N spans more than 65536 frames"));
    ReadBack();
    QelAnimCurve* tx = BackCurve(back, BackNode("N")->LclTranslation, "X");
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(size_t(tx->KeyGetCount()), times.size());
    EXPECT_NEAR(ValueAt(tx, times.back()), ValueAt(curve, times.back()), 1e-3);
}

TEST_F(ColladaWriterAnimationTest, VisibilityLightAndCameraValuesAreAnimated)
{
    QelNode* lightNode = AddNode("L");
    QelLight* light = QelLight::CreateInContainer(scene, "Lamp");
    lightNode->SetNodeAttribute(light);
    light->LightType.Set(2);
    Keys(light->Color, "X", {{0, 0.25}, {1, 1}});
    Keys(light->Intensity, nullptr, {{0, 50}, {1, 100}});
    Keys(lightNode->Visibility, nullptr, {{0, 1}, {1, 0}}, 2);
    QelNode* cameraNode = AddNode("C");
    QelCamera* camera = QelCamera::CreateInContainer(scene, "Lens");
    cameraNode->SetNodeAttribute(camera);
    camera->SetApertureMode(2);
    Keys(camera->FieldOfView, nullptr, {{0, 30}, {2, 60}});
    QelNode* focalNode = AddNode("F");
    QelCamera* focal = QelCamera::CreateInContainer(scene, "Zoom");
    focalNode->SetNodeAttribute(focal);
    focal->SetApertureMode(3);
    Keys(focal->FocalLength, nullptr, {{0, 35}, {1, 70}});
    ASSERT_NE(Export({true}), "<failed>");
    std::vector<std::string> targets;
    for (const char* id : {"L-anim", "C-anim", "F-anim"})
        for (xmlNode* child = QelColladaFindChild(ById(id), "animation"); child;
             child = QelColladaFindChild(ById(id), "animation", child))
            targets.push_back(Target(child));
    EXPECT_EQ(targets, (std::vector<std::string>{"L/visibility", "Lamp/color.R", "Lamp/intensity", "Lens/yfov", "Zoom/xfov"}));
    EXPECT_EQ(Numbers(ById("Lamp-intensity-animation-output")), (std::vector<double>{0.5, 1.0}));
    EXPECT_NE(ById("Lamp-color-animationR"), nullptr);
    EXPECT_TRUE(HasNote("Warning: Camera Focal Length converted to Field Of View"));
    const std::vector<double> angles = Numbers(ById("Zoom-xfov-animation-output"));
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_NEAR(angles[0], focal->ComputeFieldOfView(35), 1e-5);
    EXPECT_NEAR(angles[1], focal->ComputeFieldOfView(70), 1e-5);

    ReadBack();
    QelAnimCurve* visibility = BackCurve(back, BackNode("L")->Visibility, nullptr);
    ASSERT_NE(visibility, nullptr);
    EXPECT_NEAR(ValueAt(visibility, 0.5), 1.0, 1e-6);
    EXPECT_NEAR(ValueAt(visibility, 1.0), 0.0, 1e-6);
    QelAnimCurve* red = BackCurve(back, BackNode("L")->GetLight()->Color, "X");
    ASSERT_NE(red, nullptr);
    EXPECT_NEAR(ValueAt(red, 0.5), 0.625, 1e-4);
    // The intensity is written as a fraction and its keys come back as the percentage they were.
    QelAnimCurve* intensity = BackCurve(back, BackNode("L")->GetLight()->Intensity, nullptr);
    ASSERT_NE(intensity, nullptr);
    EXPECT_NEAR(ValueAt(intensity, 0.0), 50.0, 1e-4);
    EXPECT_NEAR(ValueAt(intensity, 1.0), 100.0, 1e-4);
    QelAnimCurve* fov = BackCurve(back, BackNode("C")->GetCamera()->FieldOfView, nullptr);
    ASSERT_NE(fov, nullptr);
    EXPECT_NEAR(ValueAt(fov, 1.0), 45.0, 1e-3);
}

TEST_F(ColladaWriterAnimationTest, MorphWeightsTargetTheMorphControllersWeights)
{
    QelNode* node = AddNode("M");
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int k = 0; k < 3; ++k) mesh->AddPolygon(k);
    mesh->EndPolygon();
    node->SetNodeAttribute(mesh);
    QelBlendShape* blendShape = QelBlendShape::CreateInContainer(scene, "");
    mesh->AddDeformer(blendShape);
    for (int c = 0; c < 2; ++c) {
        QelBlendShapeChannel* channel = QelBlendShapeChannel::CreateInContainer(scene, "");
        QelShape* shape = QelShape::CreateInContainer(scene, c == 0 ? "Up" : "Down");
        shape->InitControlPoints(3);
        blendShape->AddBlendShapeChannel(channel);
        channel->AddTargetShape(shape, 100.0);
        if (c == 1) Keys(channel->DeformPercent, nullptr, {{0, 25}, {1, 75}});
    }
    ASSERT_NE(Export(), "<failed>");
    xmlNode* weights = QelColladaFindChild(ById("M-anim"), "animation");
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(Target(weights), "M-lib-morph-weights(1)");
    EXPECT_EQ(Numbers(ById("M-lib-morph-weights-animation-output1")), (std::vector<double>{0.25, 0.75}));
}
