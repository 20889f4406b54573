// The OBJ tests' fixture: one manager and scene per test, a scratch folder for the files a test
// writes, and small readers of what the reader built.
#pragma once

#include "sdk/core/QelPath.h"
#include "sdk/formats/obj/QelObjReader.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

class ObjTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelobjtest.", folder));
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
        if (!folder.empty()) Platform::RemoveFolderTree(folder.c_str());
    }

    std::string PathIn(const std::string& name) const { return folder + "/" + name; }
    void Put(const std::string& name, const std::string& bytes) const
    {
        const std::string path = PathIn(name);
        const size_t slash = path.rfind('/');
        QelPathUtils::CreateFolder(path.substr(0, slash).c_str());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        if (!bytes.empty()) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        }
        ASSERT_EQ(std::fclose(file), 0);
    }

    // Writes the text as name and reads it into the scene with a reader of its own.
    bool Read(const std::string& text, const char* name = "test.obj", bool referenceNode = false)
    {
        Put(name, text);
        return ReadFile(PathIn(name), referenceNode);
    }
    bool ReadFile(const std::string& path, bool referenceNode = false)
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetBoolProp(QelObjReader::kReferenceNodeOption, referenceNode);
        QelObjReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        const bool ok = reader.OpenFile(path.c_str()) && reader.Read(scene);
        settings->Destroy();
        return ok;
    }

    QelNode* Root() const { return scene->GetRootNode(); }
    QelNode* Child(int index) const { return Root()->GetChild(index); }
    QelNode* Find(const char* name) const { return Root()->FindChild(name, true); }
    QelMesh* MeshOf(const char* name) const
    {
        QelNode* node = Find(name);
        return node ? node->GetMesh() : nullptr;
    }
    std::vector<std::string> ChildNames(QelNode* parent) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < parent->GetChildCount(); ++i) names.push_back(parent->GetChild(i)->GetName());
        return names;
    }
    // The polygons as lists of control-point indices.
    static std::vector<std::vector<int>> Polygons(const QelMesh* mesh)
    {
        std::vector<std::vector<int>> polygons;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            polygons.emplace_back();
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v) polygons.back().push_back(mesh->GetPolygonVertex(p, v));
        }
        return polygons;
    }
    static std::vector<double> Xs(const QelMesh* mesh)
    {
        std::vector<double> xs;
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i) xs.push_back(mesh->GetControlPoints()[i].x);
        return xs;
    }
    template <typename T> static std::vector<T> Items(QelLayerElementArray* array)
    {
        std::vector<T> items;
        if (!array) return items;
        for (int i = 0; i < array->GetCount(); ++i) items.push_back(array->GetAt<T>(i));
        return items;
    }
    // The details of the "Reading or writing file." notification.
    std::vector<std::string> Notes() const
    {
        std::vector<std::string> notes;
        QelUserNotification* notification = manager->GetUserNotification();
        QelNotificationEntry* entry = notification ? notification->GetEntry(kQelNotificationFile) : nullptr;
        for (int i = 0; entry && i < entry->GetDetailCount(); ++i) notes.push_back(entry->GetDetail(i)->Buffer());
        return notes;
    }
    void CollectNotes() { ASSERT_NE(QelUserNotification::GetOrCreate(manager, "", ""), nullptr); }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelStatus status;
    std::string folder;
};
