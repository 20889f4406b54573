// Test support for the version-7 writer: a manager with a scene and export settings, a write of a
// document into a scratch file through the writer, and the file opened again for reading with the
// file object's cursor. SceneSnapshot describes a scene as text (objects, flags, property values
// and limits, connections in order), so that a scene can be compared before and after a write.
#pragma once

#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace QelWriter7Test {

// The ASCII text of a file without the lines that carry the time of writing.
std::string WithoutIdentity(const std::string& text);

// The objects, property values and connections of a document and everything in it, in order.
// Objects are named with their unique ids, or by name alone when names is set (to compare scenes
// that were written and read again).
std::string SceneSnapshot(QelDocument* document, bool names = false);

// One field instance of a file read into memory: its values as text (numbers in their shortest
// form, arrays as "[a,b,...]", raw values as "raw:<size>"), the binary type codes ('?' in ASCII
// files, where they are not known) and its block's fields by name, instances in file order.
struct FileRecord {
    std::vector<std::string> values;
    std::string types;
    std::map<std::string, std::vector<FileRecord>> fields;

    // The first instance of the name; an empty record when there is none.
    const FileRecord& operator[](const char* name) const;
    int Count(const char* name) const;
    // The instance whose value at the index equals text; an empty record when there is none.
    const FileRecord& Find(const char* name, const std::string& text, size_t index = 1) const;
    // The "P" record of a property in the record's "Properties70" block.
    const FileRecord& Property(const char* name) const { return (*this)["Properties70"].Find("P", name, 0); }
    bool Empty() const { return values.empty() && fields.empty(); }
};

// The whole block the file's cursor is in.
FileRecord ReadTree(QelNativeFile& file);

// The values of the "C" records of the file, in file order.
std::vector<std::vector<std::string>> Connections(const FileRecord& tree);

// The file's id of the object record of that type and prefixed name ("Model", "Model::Cube"), or of
// the document record of that name when the type is "Document"; "?" when there is none.
std::string FileId(const FileRecord& tree, const char* type, const char* name);

} // namespace QelWriter7Test

class Writer7Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the document into name (in the scratch folder) with the file mode (0 ASCII, 1 binary,
    // 2 encrypted) and version name; the writer's result.
    bool Write(QelDocument* document, const std::string& name, int mode = 1, const char* version = "");
    // Opens the file for reading at its main section.
    bool Open(const std::string& name);
    // The file read whole (main section).
    QelWriter7Test::FileRecord Read(const std::string& name);
    // Imports the file into a new scene of the manager through the importer; null when it fails.
    QelScene* Import(const std::string& name);
    std::string Path(const std::string& name) const { return scratch / name; }
    // A node below the parent (null: the root node) holding the attribute (may be null).
    QelNode* AddNode(const char* name, QelNodeAttribute* attribute = nullptr, QelNode* parent = nullptr);

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;
    QelStatus status;
    QelStatus readStatus;
    QelNativeFile reader{&readStatus};
    QelScratchFolder scratch;
    QelProgress* progress = nullptr;
};
