// The version-7 reader tests: small native files written in the test through the file object's
// writing operations, in binary or ASCII (the fixture's parameter, the same content both ways),
// then imported into a scene through the importer. Helpers write the records of the format:
// definitions with templates, object records with property blocks, connections.
#pragma once

#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/core/QelPath.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Reader7 {

// One value of a field, written by its type.
inline void Put(QelNativeFile& f, int value) { f.WriteInt(value); }
inline void Put(QelNativeFile& f, int64_t value) { f.WriteLongLong(value); }
inline void Put(QelNativeFile& f, double value) { f.WriteDouble(value); }
inline void Put(QelNativeFile& f, float value) { f.WriteFloat(value); }
inline void Put(QelNativeFile& f, bool value) { f.WriteBool(value); }
inline void Put(QelNativeFile& f, const char* value) { f.WriteString(value); }
inline void Put(QelNativeFile& f, const std::string& value) { f.WriteString(value.c_str()); }
// Raw bytes, written as one byte-buffer value.
struct RawBytes {
    const void* data;
    int count;
};
inline void Put(QelNativeFile& f, const RawBytes& value) { f.WriteBinaryBuffer(value.data, value.count); }

// A field with its values and, when block is given, a nested block filled by it.
template <typename... Args>
void Field(QelNativeFile& f, const char* name, const std::function<void()>& block, const Args&... values)
{
    f.BeginWriteField(name);
    (Put(f, values), ...);
    if (block) {
        f.BeginWriteBlock();
        block();
        f.EndWriteBlock();
    }
    f.EndWriteField();
}
template <typename... Args> void Entry(QelNativeFile& f, const char* name, const Args&... values)
{
    Field(f, name, nullptr, values...);
}

// One property record: name, type word, data-type word, flag letters, then the values.
template <typename... Args>
void P(QelNativeFile& f, const char* name, const char* type, const char* dataType, const char* flags,
       const Args&... values)
{
    Entry(f, "P", name, type, dataType, flags, values...);
}
inline void Properties(QelNativeFile& f, const std::function<void()>& records) { Field(f, "Properties70", records); }

// An object record: id, "Type::Name", sub-type, then its block.
inline void Object(QelNativeFile& f, const char* type, int64_t id, const std::string& name, const char* subType,
                   const std::function<void()>& body = [] {})
{
    Field(f, type, body, id, std::string(type) + "::" + name, subType);
}

// "Definitions" with one "ObjectType" per word (no templates).
inline void Definitions(QelNativeFile& f, std::initializer_list<const char*> types,
                        const std::function<void(const char* type)>& templates = nullptr)
{
    Field(f, "Definitions", [&] {
        Entry(f, "Version", 100);
        for (const char* type : types)
            Field(f, "ObjectType", [&] {
                Entry(f, "Count", 1);
                if (templates) templates(type);
            }, type);
    });
}

// The first "Documents" record names the scene.
inline void Documents(QelNativeFile& f, const char* sceneName = "Scene", int64_t id = 1000)
{
    Field(f, "Documents", [&] {
        Entry(f, "Count", 1);
        Field(f, "Document", [&] { Entry(f, "RootNode", int64_t(0)); }, id, sceneName, "Scene");
    });
}

inline void Connection(QelNativeFile& f, const char* kind, int64_t source, int64_t destination)
{
    Entry(f, "C", kind, source, destination);
}

// A field holding one int, double, unsigned char or float array.
inline void IntArray(QelNativeFile& f, const char* name, const std::vector<int>& values)
{
    f.BeginWriteField(name);
    f.WriteArrayInt(int(values.size()), values.data());
    f.EndWriteField();
}
inline void DoubleArray(QelNativeFile& f, const char* name, const std::vector<double>& values)
{
    f.BeginWriteField(name);
    f.WriteArrayDouble(int(values.size()), values.data());
    f.EndWriteField();
}
inline void UCharArray(QelNativeFile& f, const char* name, const std::vector<unsigned char>& values)
{
    f.BeginWriteField(name);
    f.WriteArrayUChar(int(values.size()), values.data());
    f.EndWriteField();
}
inline void FloatArray(QelNativeFile& f, const char* name, const std::vector<float>& values)
{
    f.BeginWriteField(name);
    f.WriteArrayFloat(int(values.size()), values.data());
    f.EndWriteField();
}

// An animation curve record of two keys, at 0 and one second, with one key attribute for both
// (unless the attribute's run count says otherwise); more writes further fields first.
inline void TwoKeyCurve(QelNativeFile& f, int64_t id, float from, float to, int keyFlags, int runCount = 2,
                        const std::function<void()>& more = [] {})
{
    Object(f, "AnimationCurve", id, "", "", [&] {
        more();
        Entry(f, "Default", double(from));
        Entry(f, "KeyVer", 4008);
        const int64_t times[2] = {0, QelTime::kTicksPerSecond};
        f.BeginWriteField("KeyTime");
        f.WriteArrayLongLong(2, times);
        f.EndWriteField();
        FloatArray(f, "KeyValueFloat", {from, to});
        IntArray(f, "KeyAttrFlags", {keyFlags});
        // The attribute words go out as floats in binary files, as integers in ASCII ones.
        if (f.IsBinary()) FloatArray(f, "KeyAttrDataFloat", {0, 0, 0, 0});
        else IntArray(f, "KeyAttrDataFloat", {0, 0, 0, 0});
        IntArray(f, "KeyAttrRefCount", {runCount});
    });
}

} // namespace Reader7

// One manager and scene per test; files are binary unless a test says otherwise.
class Reader7Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        path = scratch / "scene.qel";
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
    }
    bool Binary() const { return binary; }

    // A member of the scene (or of the document) by name, cast to T; null when absent or no T.
    template <typename T = QelObject> T* Member(const char* name, QelDocument* document = nullptr) const
    {
        const QelProperty& root = (document ? document : scene)->GetRootProperty();
        for (int i = 0; i < root.GetSourceObjectCount(); ++i) {
            QelObject* object = root.GetSourceObject(i);
            if (std::strcmp(object->GetName(), name) == 0) return QelCast<T>(object);
        }
        return nullptr;
    }
    template <typename T> T* FirstMember() const
    {
        return static_cast<T*>(scene->GetRootProperty().GetSourceObject(T::ClassId, 0));
    }
    template <typename T> int CountMembers() const { return scene->GetRootProperty().GetSourceObjectCount(T::ClassId); }

    // Writes a file of the version whose main section body fills; a password protects it.
    void Write(const std::function<void(QelNativeFile&)>& body, int version = 7400, const char* password = nullptr,
               const std::string& where = std::string())
    {
        const std::string target = where.empty() ? path : where;
        QelStatus status;
        QelNativeFile out(&status);
        out.SetVersion7Mode(true);
        QelFileHeaderInfo info;
        info.mFileVersion = version;
        ASSERT_TRUE(out.ProjectCreateWithHeader(target.c_str(), nullptr, Binary(), false, &info))
            << status.GetErrorString();
        if (password) {
            ASSERT_TRUE(out.WritePassword(password));
        }
        body(out);
        // Every ASCII file writers make holds these sections, and a file without them reads as cut
        // short (our writer's without "Takes" when it has animation stacks); the readers look at
        // their first instances, which an empty one after the body's own does not change.
        for (const char* section : {"Objects", "Connections", "Takes"}) {
            if (Binary()) break;
            out.BeginWriteField(section);
            out.BeginWriteBlock();
            out.EndWriteBlock();
            out.EndWriteField();
        }
        ASSERT_EQ(status.GetCode(), 0) << status.GetErrorString();
        ASSERT_TRUE(out.CloseProject()) << status.GetErrorString();
    }

    // Imports the file into the scene through a new importer; the importer's status is kept.
    bool Import()
    {
        QelImporter* importer = QelImporter::Create(manager, "");
        if (!importer) return false;
        bool result = importer->Initialize(path.c_str(), -1, settings);
        if (result) result = importer->Import(scene);
        status = importer->GetStatus();
        importer->Destroy();
        return result;
    }

    QelScratchFolder scratch;
    std::string path;
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;
    QelStatus status;
    bool binary = true;
};

// The same tests over binary and ASCII files.
class Reader7Test : public Reader7Fixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        binary = GetParam();
        Reader7Fixture::SetUp();
    }
};

inline std::string Reader7EncodingName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Ascii"; }
