// Reads arbitrary bytes as an OBJ file into a scene, with the same bytes also reachable as its own
// material library ("mtllib input.obj") and as a second library beside it: whatever the text
// says, the read must end with a result and a consistent scene, never overrun, hang or allocate
// what the bytes do not back.
// Runs stay cheap: one manager and one scene serve many runs (FuzzSceneSession.h).
#include "sdk/formats/obj/QelObjReader.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzSceneSession.h"
#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Every mesh the read built indexes only its own control points.
void CheckNode(QelNode* node, int depth)
{
    FuzzCheck(depth < 64);
    if (QelMesh* mesh = node->GetMesh()) FuzzCheck(mesh->ValidatePolygonVertices());
    for (int i = 0; i < node->GetChildCount(); ++i) CheckNode(node->GetChild(i), depth + 1);
}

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
    static FuzzSceneSession session;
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
