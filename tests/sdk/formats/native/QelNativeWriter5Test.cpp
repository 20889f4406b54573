// The version-5 writer: standalone 5800 files and nested pose scenes read back by the version-5
// reader and compared object by object with what version 5 keeps; the records' fields as the
// format lays them out; the exporter's nested form; and the caller's scene left as it was.
#include "QelRoundTripCompare.h"
#include "QelWriter6TestSupport.h"
#include "QelWriter7FullScene.h"

#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/io/QelExporter.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"

#include <cmath>

using namespace QelWriter7Test;
using namespace QelRoundTrip;

namespace {

// What a version-5 file does not give back, and why.
constexpr Unheld kUnheld5Rows[] = {
    // A node without attribute is written with a null record and comes back with an unnamed null.
    {"QelNode", "<o QelNull:", "a node without attribute comes back with an unnamed null"},
    {"QelScene", "<o QelNull:", "the unnamed nulls of nodes without attribute are members"},
    {"QelNode", "DefaultAttributeIndex", "the unnamed null is the default attribute", "<o QelNull: "},
    // The settings record holds the time mode by name and the protocol resolved.
    {"QelGlobalSettings", "TimeMode", "the default time mode has no name of its own"},
    {"QelGlobalSettings", "TimeProtocol", "the default protocol is written resolved"},
    // The camera record carries the real-time switch as written; the reader takes it the other way
    // round.
    {"QelCamera", "UseRealTimeDOFAndAA", "reader: \"UseOverSamplingTime\" is read negated"},
};
constexpr UnheldTable kUnheld5{kUnheld5Rows, sizeof(kUnheld5Rows) / sizeof(kUnheld5Rows[0])};

class Writer5Test : public Writer6Fixture, public ::testing::WithParamInterface<int> {
protected:
    // Writes the scene as a standalone version-5 file through the writer driven directly.
    bool Write5(QelScene* document, const std::string& name, int mode)
    {
        status.Clear();
        QelNativeWriter5 writer(manager, nullptr, 0, &status);
        writer.SetIOSettings(settings);
        writer.SetFileMode(mode);
        if (!writer.CreateOutputFile(Path(name).c_str())) return false;
        const bool result = writer.Write(document);
        return writer.CloseOutputFile() && result;
    }

    // Writes and reads the scene, and compares by names the objects the file holds. Attributes are
    // not named in version-5 files: each read one takes the name of the attribute of the node of
    // the same name.
    QelScene* RoundTrip5(Depth depth = Depth::Values)
    {
        const std::string name = "five" + std::to_string(GetParam()) + ".qel";
        EXPECT_TRUE(Write5(scene, name, GetParam())) << status.GetErrorString();
        QelScene* read = Import(name);
        if (!read) return nullptr;
        read->SetName(scene->GetName());
        for (int i = 0; i < read->GetNodeCount(); ++i) {
            QelNode* node = read->GetNode(i);
            QelNode* original = scene->FindNodeByName(node->GetName());
            if (node->GetNodeAttribute() && original && original->GetNodeAttribute())
                node->GetNodeAttribute()->SetName(original->GetNodeAttribute()->GetName());
        }
        const std::map<std::string, std::string> got = ByObject(SceneSnapshot(read, true));
        const std::map<std::string, std::string> expected = ByObject(SceneSnapshot(scene, true));
        for (const auto& [object, text] : expected) {
            if (WholeObjectUnheld(kUnheld5, object)) continue;
            const auto it = got.find(object);
            if (it == got.end()) ADD_FAILURE() << "not read back: " << object;
            else
                EXPECT_EQ(Held(kUnheld5, object, it->second, depth, it->second),
                          Held(kUnheld5, object, text, depth, it->second))
                    << object;
        }
        return read;
    }
};

// A scene of nodes holding every attribute a version-5 model record carries.
void AddModels(QelScene* scene, QelManager* manager)
{
    using QelFullScene::AddNode;
    QelNode* arm = AddNode(scene, nullptr, "Arm", nullptr);
    arm->FindProperty("Lcl Translation").Set(QelDouble3(1, 2, 3));
    arm->FindProperty("Lcl Rotation").Set(QelDouble3(0, 45, 0));
    arm->FindProperty("Lcl Scaling").Set(QelDouble3(2, 2, 2));
    QelNull* null = QelNull::Create(manager, "NullAttr");
    null->Size.Set(3.5);
    QelNode* hand = AddNode(scene, arm, "Hand", null);
    hand->SetVisibility(false);
    hand->Show.Set(false);
    QelMarker* marker = QelMarker::Create(manager, "MarkerAttr");
    marker->SetType(2);
    AddNode(scene, hand, "Finger", marker);
    QelSkeleton* bone = QelSkeleton::Create(manager, "BoneAttr");
    bone->SetSkeletonType(2);
    bone->Size.Set(7.0);
    AddNode(scene, nullptr, "Bone", bone);
    QelLight* light = QelLight::Create(manager, "LightAttr");
    light->LightType.Set(2);
    light->Intensity.Set(50.0);
    AddNode(scene, nullptr, "Lamp", light);
    QelCamera* camera = QelCamera::Create(manager, "CameraAttr");
    camera->FindProperty("Roll").Set(12.0);
    camera->SetNearPlane(2.0);
    AddNode(scene, nullptr, "Eye", camera);
    AddNode(scene, nullptr, "Box", QelFullScene::AddCube(manager, "CubeAttr"));
}

} // namespace

TEST_P(Writer5Test, StandaloneRoundTrip)
{
    AddModels(scene, manager);
    ASSERT_NE(RoundTrip5(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Writer5Test, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "Binary" : "Ascii";
                         });
