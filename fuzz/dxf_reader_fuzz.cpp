// Reads arbitrary bytes from memory as a DXF drawing into a scene, in the mode (by layer, entity or
// block) and with the weld setting the input's size picks: whatever the pairs say, the read must
// end with a result (a failure with its status), never overrun, hang or build meshes that name
// points they do not have.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/formats/dxf/QelDxfReader.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void CheckNode(QelNode* node, int depth)
{
    // Insertions nest 32 deep at most, below the reference node.
    FuzzCheck(depth < 40);
    if (QelMesh* mesh = node->GetMesh()) FuzzCheck(mesh->ValidatePolygonVertices());
    for (int i = 0; i < node->GetChildCount(); ++i) CheckNode(node->GetChild(i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    // One manager, settings object and scene for every run: making a scene (with its producer
    // cameras) would cost far more than reading most inputs. What a read adds to the scene goes
    // after it.
    static QelManager* const manager = QelManager::Create();
    FuzzCheck(manager != nullptr);
    static QelIOSettings* const settings = QelIOSettings::Create(manager, "IOSRoot");
    static QelScene* const scene = QelScene::Create(manager, "File");
    static const int members = scene->GetSourceObjectCount<QelObject>();
    settings->SetEnumProp(QelDxfReader::kObjectDerivationOption, int(size % 3));
    settings->SetBoolProp(QelDxfReader::kWeldVerticesOption, (size / 3) % 2 == 0);

    void* block = QelMalloc(size ? size : 1);
    FuzzCheck(block != nullptr);
    if (size) std::memcpy(block, data, size);
    {
        QelMemoryFile file;
        FuzzCheck(file.Open(block, size));
        QelStatus status;
        QelDxfReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        FuzzCheck(reader.OpenFile(&file));
        const bool ok = reader.Read(scene);
        FuzzCheck(ok || status.GetCode() != 0);
    }
    CheckNode(scene->GetRootNode(), 0);
    while (scene->GetSourceObjectCount<QelObject>() > members)
        scene->GetSourceObject<QelObject>(scene->GetSourceObjectCount<QelObject>() - 1)->Destroy();
    // Every node the read made was a member: none is left below the root.
    FuzzCheck(scene->GetRootNode()->GetChildCount() == 0);
    QelFree(block);
    return 0;
}
