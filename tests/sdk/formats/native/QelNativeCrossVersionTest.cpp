// One character scene written as version-7, version-6 and version-5 files by our writers: every
// older file, read back, places the nodes and deforms the skinned, blend-shaped mesh as the
// version-7 file does, take by take, at several times, for all that its version gives back.
#include "QelWriter6TestSupport.h"
#include "QelWriter7FullScene.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cmath>
#include <fstream>
#include <vector>

namespace {

using QelFullScene::Seconds;

const char* const kNodes[] = {"Hips", "Spine", "BodyNode", "CameraNode", "SpotNode"};
const char* const kTakes[] = {"Walk", "Idle"};
const double kTimes[] = {0.0, 0.25, 0.5, 1.0, 1.5, 2.0, 3.0};

// Where a read scene puts things: per take and time, each node's world matrix and the body's
// deformed points.
struct Sample {
    std::string where;
    std::vector<double> values;
    bool blendWeight = false; // the body's points where the blend weight is animated
};

// What an older file does not give back, by version; the samples that depend on it are left out.
struct Row {
    const char* file;
    int version;
    int mode;
    bool blendWeightCurve; // the blend channel's weight curve comes back
};

class CrossVersionTest : public Writer6Fixture {
protected:
    // A skeleton of two bones skinning a textured cube that also carries a blend shape, a camera
    // and a spot light; two takes move the bones, the camera and the blend weight.
    void BuildCharacter()
    {
        const std::string media = Path("skin.png");
        std::ofstream(media, std::ios::binary) << "not really an image";
        QelSurfacePhong* phong = QelSurfacePhong::Create(manager, "Skin");
        phong->DiffuseColor.Set(QelDouble3(0.8, 0.6, 0.4));
        scene->AddMember(phong);
        QelFileTexture* texture = QelFileTexture::Create(manager, "SkinTexture");
        texture->SetFileName(media.c_str());
        scene->AddMember(texture);
        phong->DiffuseColor.ConnectSourceObject(texture);

        QelSkeleton* root = QelSkeleton::Create(manager, "RootBone");
        root->SetSkeletonType(kQelSkeletonRoot);
        QelNode* hips = AddNode("Hips", root);
        hips->LclTranslation.Set(QelDouble3(0, 1, 0));
        QelSkeleton* limb = QelSkeleton::Create(manager, "LimbBone");
        limb->SetSkeletonType(kQelSkeletonLimbNode);
        QelNode* spine = AddNode("Spine", limb, hips);
        spine->LclTranslation.Set(QelDouble3(0, 5, 0));

        QelMesh* body = QelFullScene::AddCube(manager, "Body");
        QelNode* bodyNode = AddNode("BodyNode", body);
        bodyNode->AddMaterial(phong);
        QelSkin* skin = QelSkin::Create(manager, "BodySkin");
        body->AddDeformer(skin);
        int bone = 0;
        for (QelNode* link : {hips, spine}) {
            QelCluster* cluster = QelCluster::Create(manager, ("Cluster" + std::to_string(bone)).c_str());
            skin->AddCluster(cluster);
            cluster->SetLink(link);
            cluster->SetMode(0);
            for (int i = 0; i < 8; ++i)
                if ((i >> 1 & 1) == bone) cluster->AddIndexAndWeight(i, i % 2 ? 1.0 : 0.75);
            QelAffineMatrix linkMatrix;
            linkMatrix.data[13] = 1.0 + bone * 5.0;
            cluster->SetTransformLinkMatrix(linkMatrix);
            ++bone;
        }
        QelBlendShape* blend = QelBlendShape::Create(manager, "BodyBlend");
        body->AddDeformer(blend);
        QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "Bulge");
        blend->AddBlendShapeChannel(channel);
        QelShape* shape = QelShape::Create(manager, "BulgeTarget");
        shape->InitControlPoints(8);
        for (int i = 0; i < 8; ++i) {
            QelVector4 p = body->GetControlPointAt(i);
            if (i >= 6) p.y += 2.0;
            shape->SetControlPointAt(p, i);
        }
        channel->AddTargetShape(shape, 100.0);
        channel->DeformPercent.Set(25.0);

        QelCamera* camera = QelCamera::Create(manager, "Lens");
        camera->FocalLength.Set(35.0);
        QelNode* cameraNode = AddNode("CameraNode", camera);
        cameraNode->LclTranslation.Set(QelDouble3(0, 20, 50));
        QelLight* spot = QelLight::Create(manager, "Lamp");
        spot->LightType.Set(2);
        QelNode* spotNode = AddNode("SpotNode", spot);
        spotNode->LclTranslation.Set(QelDouble3(10, 30, 0));
        spotNode->LclRotation.Set(QelDouble3(-90, 0, 0));

        // Takes of one layer each: older files carry a take's first layer only.
        auto key = [](QelAnimCurve* curve, double seconds, float value, uint32_t interpolation) {
            const int index = curve->KeyAdd(Seconds(seconds), QelAnimCurveKey(Seconds(seconds), value));
            curve->KeySetInterpolation(index, interpolation);
        };
        for (const char* take : kTakes) ASSERT_TRUE(scene->CreateAnimStack(take));
        QelAnimLayer* walk = scene->FindAnimStack("Walk")->GetLayer(0);
        QelAnimCurve* stride = hips->LclTranslation.GetCurve(walk, "Lcl Translation", "X", true);
        key(stride, 0, 0.0f, 8);
        key(stride, 1, 10.0f, 8);
        key(stride, 2, 0.0f, 4);
        QelAnimCurve* bob = hips->LclTranslation.GetCurve(walk, "Lcl Translation", "Y", true);
        key(bob, 0, 1.0f, 4);
        key(bob, 0.5, 1.5f, 2);
        key(bob, 1, 1.0f, 4);
        QelAnimCurve* dolly = cameraNode->LclTranslation.GetCurve(walk, "Lcl Translation", "Z", true);
        key(dolly, 0, 50.0f, 4);
        key(dolly, 2, 30.0f, 4);
        QelAnimLayer* idle = scene->FindAnimStack("Idle")->GetLayer(0);
        QelAnimCurve* turn = spine->LclRotation.GetCurve(idle, "Lcl Rotation", "Z", true);
        key(turn, 0, 0.0f, 8);
        key(turn, 3, 45.0f, 8);
        QelAnimCurve* weight = channel->DeformPercent.GetCurve(idle, true);
        key(weight, 0, 0.0f, 4);
        key(weight, 3, 100.0f, 4);
    }

    // Evaluates the read scene at every take and time of the tables.
    std::vector<Sample> Evaluate(QelScene* read)
    {
        std::vector<Sample> samples;
        for (const char* take : kTakes) {
            QelAnimStack* stack = read->FindAnimStack(take);
            if (!stack) {
                ADD_FAILURE() << "take not read: " << take;
                continue;
            }
            read->SetCurrentAnimationStack(stack);
            for (double seconds : kTimes) {
                const QelTime time = Seconds(seconds);
                const std::string at = std::string(take) + " at " + std::to_string(seconds) + " s: ";
                for (const char* name : kNodes) {
                    QelNode* node = read->FindNodeByName(name);
                    Sample sample{at + name, {}};
                    if (node) {
                        const QelAffineMatrix& global = node->EvaluateGlobalTransform(time);
                        sample.values.assign(global.data, global.data + 16);
                    }
                    samples.push_back(sample);
                }
                Sample body = Deformed(read, time, at + "body points");
                body.blendWeight = take == kTakes[1];
                samples.push_back(body);
            }
        }
        return samples;
    }

    static Sample Deformed(QelScene* read, const QelTime& time, const std::string& where)
    {
        Sample sample{where, {}};
        QelNode* node = read->FindNodeByName("BodyNode");
        QelMesh* mesh = node ? node->GetMesh() : nullptr;
        QelDeformationEvaluator evaluator;
        if (!mesh || !evaluator.Initialize(node, mesh)) return sample;
        std::vector<QelVector4> points(mesh->GetControlPoints(),
                                       mesh->GetControlPoints() + mesh->GetControlPointsCount());
        const QelAffineMatrix position = node->EvaluateGlobalTransform(time);
        if (!evaluator.ApplyShapes(points.data(), time) || !evaluator.ApplySkin(points.data(), time, &position))
            return sample;
        for (const QelVector4& p : points) sample.values.insert(sample.values.end(), {p.x, p.y, p.z});
        return sample;
    }

    static void ExpectSame(const std::vector<Sample>& got, const std::vector<Sample>& expected, const Row& row)
    {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            if (expected[i].blendWeight && !row.blendWeightCurve) continue;
            SCOPED_TRACE(expected[i].where);
            ASSERT_FALSE(expected[i].values.empty());
            ASSERT_EQ(got[i].values.size(), expected[i].values.size());
            // Older files hold key values as they are written in text: a little slack.
            for (size_t v = 0; v < got[i].values.size(); ++v)
                EXPECT_NEAR(got[i].values[v], expected[i].values[v], 1e-4) << "value " << v;
        }
    }
};

TEST_F(CrossVersionTest, OlderFilesPlaceAndDeformTheCharacterAsVersion7Does)
{
    BuildCharacter();
    ASSERT_TRUE(Write(scene, "seven.qel")) << status.GetErrorString();
    QelScene* seven = Import("seven.qel");
    ASSERT_NE(seven, nullptr);
    const std::vector<Sample> expected = Evaluate(seven);
    // The version-7 file itself moves things: the hips walk and the bulge grows while idle.
    const size_t perTime = std::size(kNodes) + 1, idle = perTime * std::size(kTimes);
    ASSERT_EQ(expected.size(), 2 * idle);
    EXPECT_NE(expected[0].values, expected[3 * perTime].values);
    EXPECT_NE(expected[idle + perTime - 1].values, expected[2 * idle - 1].values);

    // Neither older version gives the blend weight's curve back.
    static constexpr Row kRows[] = {
        {"six-binary.qel", 6, 1, false},
        {"six-ascii.qel", 6, 0, false},
        {"five-binary.qel", 5, 1, false},
        {"five-ascii.qel", 5, 0, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.file);
        const bool written = row.version == 6 ? Write6(scene, row.file, row.mode) : Write5(scene, row.file, row.mode);
        ASSERT_TRUE(written) << status.GetErrorString();
        QelScene* read = Import(row.file);
        ASSERT_NE(read, nullptr);
        ExpectSame(Evaluate(read), expected, row);
    }
}

} // namespace
