#include "QelSceneTestSupport.h"
#include "../object/QelObjectTestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelScene.h"

#include <cstring>

namespace {

class GlobalCameraSettingsTest : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
    }
    QelGlobalCameraSettings& Settings() { return scene->GetGlobalCameraSettings(); }

    static QelVector4 Read(const QelProperty& property) { return QelVector4(property.Get<QelDouble3>()); }

    QelScene* scene = nullptr;
};

struct ProducerExpectation {
    QelGlobalCameraSettings::Producer slot;
    const char* name;
    int projection;
    QelVector4 position;
    QelVector4 up;
};

const ProducerExpectation kProducers[] = {
    {QelGlobalCameraSettings::kPerspective, "Producer Perspective", 0, {0, 75, 300, 1}, {0, 1, 0, 0}},
    {QelGlobalCameraSettings::kFront, "Producer Front", 1, {0, 0, 10000, 1}, {0, 1, 0, 0}},
    {QelGlobalCameraSettings::kBack, "Producer Back", 1, {0, 0, -10000, 1}, {0, 1, 0, 0}},
    {QelGlobalCameraSettings::kLeft, "Producer Left", 1, {-10000, 0, 0, 1}, {0, 1, 0, 0}},
    {QelGlobalCameraSettings::kRight, "Producer Right", 1, {10000, 0, 0, 1}, {0, 1, 0, 0}},
    {QelGlobalCameraSettings::kTop, "Producer Top", 1, {0, 10000, 0, 1}, {0, 0, -1, 0}},
    {QelGlobalCameraSettings::kBottom, "Producer Bottom", 1, {0, -10000, 0, 1}, {0, 0, -1, 0}},
};

TEST_F(GlobalCameraSettingsTest, ProducerCamerasStandWhereTheTableSays)
{
    EXPECT_STREQ(Settings().GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(Settings().GetDefaultViewingMode(), 0);
    EXPECT_EQ(Settings().GetCameraSwitcher(), nullptr);
    EXPECT_EQ(Settings().GetCameraProducerTop(), Settings().GetCameraProducer(QelGlobalCameraSettings::kTop));
    for (const ProducerExpectation& p : kProducers) {
        QelCamera* camera = Settings().GetCameraProducer(p.slot);
        ASSERT_NE(camera, nullptr) << p.name;
        QelNode* node = camera->GetNode(0);
        ASSERT_NE(node, nullptr) << p.name;
        EXPECT_STREQ(node->GetName(), p.name);
        EXPECT_STREQ(camera->GetName(), "");
        EXPECT_EQ(node->GetNodeAttribute(), camera);
        EXPECT_EQ(camera->CameraProjectionType.Get<int>(), p.projection) << p.name;
        EXPECT_EQ(Read(camera->Position), p.position) << p.name;
        EXPECT_EQ(Read(camera->UpVector), p.up) << p.name;
        EXPECT_EQ(Read(node->LclTranslation), p.position) << p.name;
        EXPECT_DOUBLE_EQ(camera->FieldOfView.Get<double>(), 40.0);
        EXPECT_DOUBLE_EQ(camera->FocalLength.Get<double>(), camera->ComputeFocalLength(40.0));
        EXPECT_DOUBLE_EQ(camera->GetNearPlane(), 0.1);
        EXPECT_DOUBLE_EQ(camera->GetFarPlane(), 10000.0);
        EXPECT_DOUBLE_EQ(node->Visibility.Get<double>(), 0.0);
        EXPECT_FALSE(node->Show.Get<bool>());
        EXPECT_FALSE(IsMember(scene, node));
        EXPECT_TRUE(Settings().IsProducerCamera(camera));
        EXPECT_STREQ(QelGlobalCameraSettings::GetProducerName(p.slot), p.name);
    }
    EXPECT_FALSE(Settings().IsProducerCamera(nullptr));
    EXPECT_FALSE(Settings().IsProducerCamera(QelCamera::Create(manager, "Other")));
}

TEST_F(GlobalCameraSettingsTest, DefaultCameraAcceptsProducersSwitcherAndMemberNodes)
{
    struct Case {
        const char* name;
        bool accepted;
        int code;
    };
    const Case cases[] = {
        {"Producer Top", true, 0},
        {"Producer Bottom", true, 0},
        {"Camera Switcher", true, 0}, // even without a switcher
        {"Member", true, 0},
        {"producer perspective", false, 1},
        {"Producer Nowhere", false, 1},
        {"", false, 3},
        {nullptr, false, 3},
    };
    ASSERT_TRUE(scene->GetRootNode()->AddChild(QelNode::Create(manager, "Member")));
    for (const Case& c : cases) {
        ASSERT_TRUE(Settings().SetDefaultCamera("Producer Front"));
        QelStatus status;
        EXPECT_EQ(Settings().SetDefaultCamera(c.name, &status), c.accepted) << (c.name ? c.name : "(null)");
        EXPECT_EQ(status.GetCode(), c.code);
        EXPECT_STREQ(Settings().GetDefaultCamera(), c.accepted ? c.name : "Producer Front");
        if (c.code == 1) {
            EXPECT_STREQ(status.GetErrorString(), "Unable to find specified camera");
        } else if (c.code == 3) {
            EXPECT_STREQ(status.GetErrorString(), "Invalid parameter");
        }
    }
    // A member node with the lower-case name makes it acceptable.
    ASSERT_TRUE(scene->GetRootNode()->AddChild(QelNode::Create(manager, "producer perspective")));
    EXPECT_TRUE(Settings().SetDefaultCamera("producer perspective"));
}

TEST_F(GlobalCameraSettingsTest, ClearRestoresTheSameProducerCameras)
{
    QelCamera* top = Settings().GetCameraProducerTop();
    QelNode* topNode = top->GetNode(0);
    topNode->SetName("Top"); // the viewer renames producer nodes
    top->SetFarPlane(25.0);
    const QelDouble3 elsewhere(1.0, 2.0, 3.0);
    top->Position.Set(&elsewhere, kQelValueVector, true);
    ASSERT_TRUE(Settings().SetDefaultCamera("Producer Top"));
    Settings().SetDefaultViewingMode(3);

    ASSERT_TRUE(scene->Clear());
    EXPECT_EQ(Settings().GetCameraProducerTop(), top);
    EXPECT_EQ(top->GetNode(0), topNode);
    EXPECT_STREQ(topNode->GetName(), "Top");
    EXPECT_DOUBLE_EQ(top->GetFarPlane(), 10000.0);
    EXPECT_EQ(Read(top->Position), QelVector4(0, 10000, 0, 1));
    EXPECT_STREQ(Settings().GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(Settings().GetDefaultViewingMode(), 0);
}

TEST_F(GlobalCameraSettingsTest, ProducerCamerasNeverBecomeMembers)
{
    QelCamera* front = Settings().GetCameraProducerFront();
    QelNode* frontNode = front->GetNode(0);
    EXPECT_FALSE(scene->AddNode(frontNode));
    EXPECT_FALSE(scene->GetRootProperty().ConnectSourceObject(front));
    // Reached through a member's property, the node stays out as well.
    QelObject* user = QelObject::Create(static_cast<QelObject*>(scene), "User");
    ASSERT_NE(user, nullptr);
    QelProperty link = QelProperty::Create(user, QelGetStandardDataType(kQelDataTypeObject), "Link");
    ASSERT_TRUE(link.ConnectSourceObject(frontNode));
    QelObject* later = QelObject::Create(manager, "Later");
    QelProperty laterLink = QelProperty::Create(later, QelGetStandardDataType(kQelDataTypeObject), "Link");
    ASSERT_TRUE(laterLink.ConnectSourceObject(front));
    ASSERT_TRUE(scene->GetRootProperty().ConnectSourceObject(later));
    EXPECT_FALSE(IsMember(scene, frontNode));
    EXPECT_FALSE(IsMember(scene, front));
    // A node that shares the producer camera as a later attribute is no producer node: it joins.
    QelNode* holder = QelNode::Create(manager, "Holder");
    ASSERT_TRUE(holder->AddNodeAttribute(QelNull::Create(manager, "Own")));
    ASSERT_TRUE(holder->AddNodeAttribute(front));
    EXPECT_EQ(front->GetNode(0), frontNode);
    EXPECT_TRUE(scene->AddNode(holder));
    EXPECT_TRUE(IsMember(scene, holder));
    EXPECT_FALSE(IsMember(scene, front));
    ASSERT_TRUE(holder->RemoveNodeAttribute(front) == front);
    ASSERT_TRUE(scene->Clear());
    EXPECT_EQ(Settings().GetCameraProducerFront(), front);
    EXPECT_EQ(front->GetNode(0), frontNode);
}

TEST_F(GlobalCameraSettingsTest, CopyProducerCameraSelectsByName)
{
    QelCamera* source = QelCamera::Create(manager, "Source");
    source->SetFarPlane(123.0);
    EXPECT_FALSE(Settings().CopyProducerCamera("Producer Side", source));
    EXPECT_FALSE(Settings().CopyProducerCamera("", source));
    EXPECT_FALSE(Settings().CopyProducerCamera("Producer Left", nullptr));
    EXPECT_TRUE(Settings().CopyProducerCamera("Producer Left", source));
    EXPECT_DOUBLE_EQ(Settings().GetCameraProducerLeft()->GetFarPlane(), 123.0);
    EXPECT_DOUBLE_EQ(Settings().GetCameraProducerRight()->GetFarPlane(), 10000.0);
}

TEST_F(GlobalCameraSettingsTest, DestroyedCamerasCanBeMadeAgain)
{
    const int listed = QelManagerTestAccess::Objects(manager).GetCount();
    Settings().DestroyProducerCameras();
    for (const ProducerExpectation& p : kProducers) EXPECT_EQ(Settings().GetCameraProducer(p.slot), nullptr);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).GetCount(), listed - 14);
    // Every operation skips missing cameras.
    Settings().RestoreDefaultSettings();
    EXPECT_FALSE(Settings().CopyProducerCamera("Producer Top", QelCamera::Create(manager, "Any")));

    Settings().CreateProducerCameras();
    for (const ProducerExpectation& p : kProducers) {
        QelCamera* camera = Settings().GetCameraProducer(p.slot);
        ASSERT_NE(camera, nullptr);
        EXPECT_STREQ(camera->GetNode(0)->GetName(), p.name);
    }
}

TEST_F(GlobalCameraSettingsTest, ReplacingTheSwitcherDestroysTheOldOnesNode)
{
    QelNode* firstHolder = QelNode::Create(manager, "Switcher A");
    QelCameraSwitcher* first = QelCameraSwitcher::Create(manager, "A");
    firstHolder->SetNodeAttribute(first);
    Settings().SetCameraSwitcher(first);
    EXPECT_EQ(Settings().GetCameraSwitcher(), first);
    const int listed = QelManagerTestAccess::Objects(manager).GetCount();

    Settings().SetCameraSwitcher(first); // the same one again: nothing happens
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).GetCount(), listed);
    QelNode* secondHolder = QelNode::Create(manager, "Switcher B");
    QelCameraSwitcher* second = QelCameraSwitcher::Create(manager, "B");
    secondHolder->SetNodeAttribute(second);
    Settings().SetCameraSwitcher(second);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).Find(firstHolder), -1);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).Find(first), -1);
    // The scene's destruction takes the switcher's node along with the producer cameras.
    scene->Destroy();
    scene = nullptr;
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).Find(secondHolder), -1);
}

} // namespace
