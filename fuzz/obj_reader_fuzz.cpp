// Reads arbitrary bytes as an OBJ file into a scene, with the same bytes also reachable as its own
// material library ("mtllib input.obj") and as a second library beside it: whatever the text
// says, the read must end with a result and a consistent scene, never overrun, hang or allocate
// what the bytes do not back.
// Runs stay cheap: one manager and one scene (whose set-up, producer cameras included, costs far
// more than reading a small file) serve many runs; after each read every object the read added to
// the scene is destroyed, and both are made anew every kRunsPerManager runs so nothing a run might
// leave behind can pile up.
#include "sdk/formats/obj/QelObjReader.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kRunsPerManager = 4096;

// Every mesh the read built indexes only its own control points.
void CheckNode(QelNode* node, int depth)
{
    FuzzCheck(depth < 64);
    if (QelMesh* mesh = node->GetMesh()) FuzzCheck(mesh->ValidatePolygonVertices());
    for (int i = 0; i < node->GetChildCount(); ++i) CheckNode(node->GetChild(i), depth + 1);
}

struct Session {
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    int runs = 0;

    void Renew()
    {
        if (manager && ++runs % kRunsPerManager != 0) return;
        if (manager) manager->Destroy();
        manager = QelManager::Create();
        FuzzCheck(manager != nullptr);
        scene = QelScene::Create(manager, "File");
        FuzzCheck(scene != nullptr);
    }
    // Destroys what the scene gained since it held count sources, last first.
    void TrimTo(int count)
    {
        const QelProperty& root = scene->GetRootProperty();
        for (int n = root.GetSourceObjectCount(); n > count; n = root.GetSourceObjectCount())
            root.GetSourceObject(n - 1)->Destroy(true);
        FuzzCheck(scene->GetRootNode() != nullptr && scene->GetRootNode()->GetChildCount() == 0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratch scratch("objfuzz.", "input.obj");
    static const std::string library = scratch.PathOf("lib.mtl");
    // New files each run: emptying the old ones in place makes the file system flush them first.
    Platform::RemoveFile(scratch.input.c_str());
    Platform::RemoveFile(library.c_str());
    if (!scratch.WriteInput(data, size)) return 0;
    {
        std::FILE* file = std::fopen(library.c_str(), "wb");
        FuzzCheck(file != nullptr);
        FuzzCheck(std::fwrite(data, 1, size, file) == size);
        std::fclose(file);
    }
    static Session session;
    session.Renew();
    QelScene* scene = session.scene;
    const int before = scene->GetRootProperty().GetSourceObjectCount();
    QelStatus status;
    {
        QelObjReader reader(session.manager, 0, &status);
        if (reader.OpenFile(scratch.input.c_str())) {
            const bool ok = reader.Read(scene);
            FuzzCheck(ok || status.GetCode() != 0);
        }
    }
    CheckNode(scene->GetRootNode(), 0);
    session.TrimTo(before);
    return 0;
}
