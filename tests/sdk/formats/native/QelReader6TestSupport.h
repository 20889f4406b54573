// The version-6 reader tests: small version-6 files written in the test through the file object's
// writing operations, in binary or ASCII (the fixture's parameter, the same content both ways), then
// imported into a scene through the importer. Helpers write the records of the version-6 layout:
// definitions with templates, object records named "Type::Name" with "Properties60" or
// "Properties70" blocks of "Property" lines, connections by full names.
#pragma once

#include "QelReader7TestSupport.h"

#include <algorithm>
#include <functional>
#include <string>

namespace Reader6 {

using Reader7::Entry;
using Reader7::Field;
using Reader7::RawBytes;

// One "Property" line; in a "Properties70" block the data-type word comes third.
template <typename... Args>
void Property60(QelNativeFile& f, const char* name, const char* type, const char* flags, const Args&... values)
{
    Entry(f, "Property", name, type, flags, values...);
}
template <typename... Args>
void Property70(QelNativeFile& f, const char* name, const char* type, const char* dataType, const char* flags,
                const Args&... values)
{
    Entry(f, "Property", name, type, dataType, flags, values...);
}
inline void Properties60(QelNativeFile& f, const std::function<void()>& lines) { Field(f, "Properties60", lines); }
inline void Properties70(QelNativeFile& f, const std::function<void()>& lines) { Field(f, "Properties70", lines); }

// An object record: "Type::Name", sub-type, then its block.
inline void Object(QelNativeFile& f, const char* type, const std::string& name, const char* subType,
                   const std::function<void()>& body = [] {})
{
    Field(f, type, body, std::string(type) + "::" + name, subType);
}

// "Definitions" with one "ObjectType" per word; templates writes the type's templates.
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

inline void Document(QelNativeFile& f, const char* name)
{
    Field(f, "Document", [&] { Entry(f, "Name", name); });
}

// One "Connect" line: the kind, then its names.
template <typename... Names> void Connect(QelNativeFile& f, const char* kind, const Names&... names)
{
    Entry(f, "Connect", kind, names...);
}

} // namespace Reader6

// One manager and scene per test; files are binary unless the parameter says otherwise.
class Reader6Fixture : public Reader7Fixture {
protected:
    // Writes a version-6 file whose main section body fills; a password protects it.
    void Write6(const std::function<void(QelNativeFile&)>& body, const char* password = nullptr,
                const std::string& where = std::string(), int version = 6100)
    {
        const std::string target = where.empty() ? path : where;
        QelStatus writeStatus;
        QelNativeFile out(&writeStatus);
        QelFileHeaderInfo info;
        info.mFileVersion = version;
        ASSERT_TRUE(out.ProjectCreateWithHeader(target.c_str(), nullptr, Binary(), false, &info))
            << writeStatus.GetErrorString();
        if (password) {
            ASSERT_TRUE(out.WritePassword(password));
        }
        body(out);
        ASSERT_EQ(writeStatus.GetCode(), 0) << writeStatus.GetErrorString();
        ASSERT_TRUE(out.CloseProject()) << writeStatus.GetErrorString();
    }
};

class Reader6Test : public Reader6Fixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        binary = GetParam();
        Reader6Fixture::SetUp();
    }
};

// Version-5 files: the same writing, with the header's version patched where it is not 5.8.0.
class Reader5Test : public Reader6Test {
protected:
    // The file layer writes 5.8.0 files; other versions are patched into the header afterwards.
    void Write5(int version, const std::function<void(QelNativeFile&)>& body, const char* password = nullptr)
    {
        Write6(body, password, std::string(), 5800);
        if (version != 5800) PatchVersion(version);
    }
    void PatchVersion(int version)
    {
        std::string bytes = QelGetFile(path);
        const size_t headerEnd = std::min<size_t>(bytes.size(), 200);
        if (Binary()) {
            const char from[4] = {char(5800 & 0xff), char(5800 >> 8), 0, 0};
            const char to[4] = {char(version & 0xff), char((version >> 8) & 0xff), 0, 0};
            // The header and the section table both carry it.
            size_t at = bytes.find(std::string(from, 4));
            ASSERT_LT(at, headerEnd);
            for (; at != std::string::npos; at = bytes.find(std::string(from, 4), at + 4))
                bytes.replace(at, 4, std::string(to, 4));
        } else {
            const size_t at = bytes.find("5800");
            ASSERT_LT(at, headerEnd);
            bytes.replace(at, 4, std::to_string(version));
        }
        QelPutFile(path, bytes);
    }
    // A legacy "Model" record; body writes the rest of its block.
    static void Model(QelNativeFile& f, const char* name, const std::function<void()>& body = [] {})
    {
        Reader6::Field(f, "Model", [&] {
            Reader6::Entry(f, "Version", 232);
            body();
        }, std::string("Model::") + name);
    }
};
