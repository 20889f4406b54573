// Test support for the Alembic bridge: a manager and a scene, archives written by the tests'
// own writer into a scratch folder, and lookups of what an import made.
#pragma once

#include "tests/sdk/core/QelFileTestSupport.h"
#include "tests/sdk/formats/cache/alembic/AbcTestWriter.h"

#include "sdk/formats/cache/alembic/QelAlembicImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class AlembicSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    std::string Save(const AbcTest::Archive& archive, const std::string& name = "walk.abc")
    {
        const std::string path = scratch / name;
        AbcTest::SaveFile(path, AbcTest::WriteArchive(archive));
        return path;
    }

    // An open importer over the archive (written to a file first).
    std::unique_ptr<QelAlembicImporter> Open(const AbcTest::Archive& archive, const std::string& name = "walk.abc")
    {
        auto importer = std::make_unique<QelAlembicImporter>(true);
        EXPECT_TRUE(importer->Open(Save(archive, name).c_str(), 1)) << importer->GetOpenError();
        return importer;
    }

    std::unique_ptr<QelAlembicImporter> Import(const AbcTest::Archive& archive)
    {
        auto importer = Open(archive);
        EXPECT_TRUE(importer->ImportScene(scene));
        return importer;
    }

    // The first node of that name below the root, depth first.
    QelNode* FindNode(const char* name, QelNode* from = nullptr) const
    {
        QelNode* node = from ? from : scene->GetRootNode();
        if (std::string(node->GetName()) == name) return node;
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (QelNode* found = FindNode(name, node->GetChild(i))) return found;
        return nullptr;
    }

    QelScratchFolder scratch;
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
};

// A unit quad in the XY plane, points 0 1 2 3 counter-clockwise from the origin.
inline AbcTest::MeshSpec QuadSpec()
{
    AbcTest::MeshSpec spec;
    spec.positions = {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}};
    spec.faceIndices = {0, 1, 2, 3};
    spec.faceCounts = {4};
    return spec;
}
