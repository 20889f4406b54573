// A viewport for the tests of the viewer's state, loading and input: with or without an offscreen
// renderer, "*.scn" files loading through the scene source, and a record of the events it fires
// (3 as "3", 5 as "5:<index>", 1 and 2 as "1" and "2").
#pragma once

#include "tests/viewer/ViewerTestReader.h"
#include "tests/viewer/ViewerTestSupport.h"

#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelCameraManipulator.h"
#include "sdk/scene/QelGlobalSettings.h"

#include <string>
#include <vector>

namespace ViewerTest {

inline QelTime Seconds(double seconds)
{
    QelTime time;
    time.SetSeconds(seconds);
    return time;
}

class ViewportFixture : public ::testing::Test {
protected:
    void SetUp() override { SceneSource::Reset(); }
    void TearDown() override
    {
        viewport.reset();
        SceneSource::Reset();
        // The SDK's global time state is the process's.
        QelTime::SetGlobalTimeMode(QelTimeMode::Frames60);
        QelTime::SetGlobalTimeProtocol(QelTimeProtocol::FrameCount);
    }

    // A viewport with an offscreen renderer (the test is skipped without OpenGL), or without.
    void Open(bool withRenderer = true, uint32_t width = 64, uint32_t height = 48)
    {
        if (withRenderer && !GlAvailable()) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
        viewport = std::make_unique<Tessarin::Viewport>();
        RegisterSceneSource(viewport->GetManager());
        if (withRenderer) {
            Tessarin::RendererInitParams params;
            params.viewport = Platform::Gfx::Viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
            params.fullscreen = false;
            ASSERT_TRUE(viewport->Initialize(params)) << Tessarin::GetErrorText();
            renderer = viewport->GetRenderer();
        }
        Record(Tessarin::kEventDrawFrame, "1");
        Record(Tessarin::kEventOpenDialog, "2");
        Record(Tessarin::kEventStateChanged, "3");
        Record(Tessarin::kEventSaveSetting, "5");
    }

    void Record(int id, const char* name)
    {
        Tessarin::EventHandler handler;
        handler.context = this;
        handler.callback = id == Tessarin::kEventSaveSetting ? &RecordSave
                           : id == Tessarin::kEventDrawFrame ? &RecordFrame
                           : id == Tessarin::kEventOpenDialog ? &RecordDialog
                                                              : &RecordState;
        (void)name;
        viewport->Register(id, handler);
    }
    static bool RecordState(void* self, void*)
    {
        static_cast<ViewportFixture*>(self)->events.push_back("3");
        return true;
    }
    static bool RecordSave(void* self, void* index)
    {
        static_cast<ViewportFixture*>(self)->events.push_back("5:" + std::to_string(*static_cast<int*>(index)));
        return true;
    }
    static bool RecordFrame(void* self, void*)
    {
        auto* fixture = static_cast<ViewportFixture*>(self);
        ++fixture->frames;
        if (fixture->onFrame) fixture->onFrame();
        return true;
    }
    static bool RecordDialog(void* self, void*)
    {
        static_cast<ViewportFixture*>(self)->events.push_back("2");
        return true;
    }

    // Loads a "*.scn" file whose content the builder makes.
    bool LoadBuilt(std::function<void(QelScene*)> build, const char* path = "test.scn")
    {
        SceneSource::Get().build = std::move(build);
        return viewport->Load(path);
    }

    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    static QelNode* AddNode(QelScene* scene, const char* name, QelNodeAttribute* attribute = nullptr,
                            QelNode* parent = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        if (attribute) node->SetNodeAttribute(attribute);
        (parent ? parent : scene->GetRootNode())->AddChild(node);
        return node;
    }

    static QelAnimStack* AddStack(QelScene* scene, const char* name, double start, double end)
    {
        QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, name);
        stack->SetLocalTimeSpan(QelTimeSpan(Seconds(start), Seconds(end)));
        return stack;
    }

    // A camera under its own node, perspective unless told.
    static QelCamera* AddCamera(QelScene* scene, const char* nodeName, int projection = 0)
    {
        QelCamera* camera = QelCamera::CreateInContainer(scene, nodeName);
        camera->CameraProjectionType.Set(projection);
        QelNode* node = AddNode(scene, nodeName, camera);
        WriteVector(node->LclTranslation, 0, 50, 400);
        return camera;
    }

    // A flat square mesh of side 2h in the plane y = 0, as one quad.
    static QelMesh* AddQuad(QelScene* scene, const char* name, double h, double x = 0, double z = 0)
    {
        QelMesh* mesh = QelMesh::CreateInContainer(scene, name);
        mesh->InitControlPoints(4);
        mesh->SetControlPointAt(QelVector4(x - h, 0, z - h, 1), 0);
        mesh->SetControlPointAt(QelVector4(x - h, 0, z + h, 1), 1);
        mesh->SetControlPointAt(QelVector4(x + h, 0, z + h, 1), 2);
        mesh->SetControlPointAt(QelVector4(x + h, 0, z - h, 1), 3);
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int c : {0, 1, 2, 3}) mesh->AddPolygon(c, -1);
        mesh->EndPolygon();
        AddNode(scene, name, mesh);
        return mesh;
    }

    std::unique_ptr<Tessarin::Viewport> viewport;
    Tessarin::Renderer* renderer = nullptr;
    std::vector<std::string> events;
    int frames = 0;
    std::function<void()> onFrame;
};

} // namespace ViewerTest
