// What the fuzz targets of scene readers share: one manager, settings object and scene for every
// run (making a scene, with its producer cameras, would cost far more than reading most inputs),
// the input read from memory by a reader of the caller's type, the meshes of what it built checked
// for polygons that name points they do not have, and what the read added to the scene taken away
// after it.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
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

struct FuzzSceneRead {
    QelManager* manager = QelManager::Create();
    QelIOSettings* settings = nullptr;
    QelScene* scene = nullptr;
    int members = 0;

    FuzzSceneRead()
    {
        FuzzCheck(manager != nullptr);
        settings = QelIOSettings::Create(manager, "IOSRoot");
        scene = QelScene::Create(manager, "File");
        FuzzCheck(settings != nullptr && scene != nullptr);
        members = scene->GetSourceObjectCount<QelObject>();
    }

    // Reads the bytes with a Reader into the scene; a failed read must give its status. check runs
    // after the read, before the scene is trimmed back.
    template <typename Reader, typename Check>
    void Read(const uint8_t* data, size_t size, int maxDepth, Check check)
    {
        void* block = QelMalloc(size ? size : 1);
        FuzzCheck(block != nullptr);
        if (size) std::memcpy(block, data, size);
        {
            QelMemoryFile file;
            FuzzCheck(file.Open(block, size));
            QelStatus status;
            Reader reader(manager, 0, &status);
            reader.SetIOSettings(settings);
            FuzzCheck(reader.OpenFile(&file));
            const bool ok = reader.Read(scene);
            FuzzCheck(ok || status.GetCode() != 0);
            check();
        }
        CheckNode(scene->GetRootNode(), 0, maxDepth);
        while (scene->GetSourceObjectCount<QelObject>() > members)
            scene->GetSourceObject<QelObject>(scene->GetSourceObjectCount<QelObject>() - 1)->Destroy();
        // Every node the read made was a member: none is left below the root.
        FuzzCheck(scene->GetRootNode()->GetChildCount() == 0);
        QelFree(block);
    }

    static void CheckNode(QelNode* node, int depth, int maxDepth)
    {
        FuzzCheck(depth < maxDepth);
        if (QelMesh* mesh = node->GetMesh()) FuzzCheck(mesh->ValidatePolygonVertices());
        for (int i = 0; i < node->GetChildCount(); ++i) CheckNode(node->GetChild(i), depth + 1, maxDepth);
    }
};
