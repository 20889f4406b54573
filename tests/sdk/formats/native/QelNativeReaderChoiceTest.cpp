// The importer's choice of native reader on whole files: good files of each version and encoding,
// top blocks cut short or malformed, a version no reader takes and bytes that are no native file.
// Each gets the reader of its version, the status and the scene, and the reader that takes the
// file still counts its objects at open.
#include "QelWriter6TestSupport.h"

#include "sdk/io/QelImporter.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <string>

namespace {

class NativeReaderChoiceTest : public Writer6Fixture {
protected:
    void SetUp() override
    {
        Writer6Fixture::SetUp();
        QelNode* arm = AddNode("Arm");
        AddNode("Hand", nullptr, arm);
        AddNode("Leg");
    }
    std::string Written(bool ok, const char* name)
    {
        EXPECT_TRUE(ok) << name << ": " << status.GetErrorString();
        return QelGetFile(Path(name));
    }
    // The text with the first occurrence of what replaced; empty when it is not there.
    static std::string Replaced(std::string text, const std::string& what, const std::string& with)
    {
        const size_t at = text.find(what);
        return at == std::string::npos ? std::string() : text.replace(at, what.size(), with);
    }
};

TEST_F(NativeReaderChoiceTest, EveryInputGetsTheReaderStatusAndSceneOfItsVersion)
{
    const std::string ascii7 = Written(Write(scene, "a7.qel", 0), "a7.qel");
    const std::string binary7 = Written(Write(scene, "b7.qel", 1), "b7.qel");
    const std::string ascii6 = Written(Write6(scene, "a6.qel", 0), "a6.qel");
    const std::string binary6 = Written(Write6(scene, "b6.qel", 1), "b6.qel");
    const std::string binary5 = Written(Write5(scene, "b5.qel", 1), "b5.qel");
    const size_t extension = ascii7.find("QELHeaderExtension:");
    const size_t afterExtension = ascii7.find("\n}", extension);
    ASSERT_NE(afterExtension, std::string::npos);
    // The header extension's version is the file's, whatever the first line says.
    const std::string newer = Replaced(ascii7, "QELVersion: 7", "QELVersion: 8");
    const std::string negative = Replaced(ascii7, "QELVersion: 7", "QELVersion: -1");
    const std::string path = Path("input.qel");
    const std::string corrupted = "File is corrupted " + path;
    const std::string invalid = "File is corrupted (or invalid)";

    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        int major;   // the version of the reader taking the file
        bool reads;
        int code;    // the status after the import (or the failed open)
        std::string message;
        int nodes;   // below the root
        bool counted; // the open counted object types into the statistics
    } cases[] = {
        {"version 7, ASCII", ascii7, true, 7, true, kQelStatusSuccess, "", 3, true},
        {"version 7, binary", binary7, true, 7, true, kQelStatusSuccess, "", 3, true},
        {"version 6, ASCII", ascii6, true, 6, true, kQelStatusSuccess, "", 3, true},
        {"version 6, binary", binary6, true, 6, true, kQelStatusSuccess, "", 3, true},
        {"version 5, binary", binary5, true, 5, true, kQelStatusSuccess, "", 3, false},
        {"version 7, ASCII, cut in its header extension", ascii7.substr(0, extension + 60), false, 0, false,
         kQelStatusFailure, "Unexpected file type", 0, false},
        {"version 7, ASCII, cut after its header extension", ascii7.substr(0, afterExtension + 2), true, 7, false,
         kQelStatusInvalidFile, "File is corrupted (its Objects section is missing)", 0, false},
        {"version 7, ASCII, its header extension not closed",
         Replaced(ascii7, "QELVersion:", "Broken: \"open\n\tQELVersion:"), false, 0, false, kQelStatusFailure,
         "Unexpected file type", 0, false},
        {"version 7, ASCII, an object line that does not parse",
         Replaced(ascii7, "\nObjects:  {\n", "\nObjects:  {\n\tBroken: \"open\n"), true, 7, true,
         kQelStatusInvalidFile, corrupted, 0, true},
        {"version 7, binary, cut at half", binary7.substr(0, binary7.size() / 2), true, 7, false, kQelStatusFailure,
         invalid, 0, false},
        {"version 8", newer, false, 0, false, kQelStatusInvalidFileVersion,
         "QEL file version 8.4.0 is not supported in this product", 0, false},
        {"a negative version", negative, false, 0, false, kQelStatusFailure, "Unexpected file type", 0, false},
        {"no native file", std::string(600, 'x'), false, 0, false, kQelStatusFailure, "Unexpected file type", 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        QelPutFile(path, c.bytes);
        QelImporter* importer = QelImporter::Create(manager, "");
        QelScene* read = QelScene::Create(manager, "");
        const bool opened = importer->Initialize(path.c_str(), -1, settings);
        EXPECT_EQ(opened, c.opens) << importer->GetStatus().GetErrorString();
        bool result = false;
        if (opened) {
            int major = 0, minor = 0, revision = 0;
            importer->GetFileVersion(major, minor, revision);
            EXPECT_EQ(major, c.major);
            QelStatistics statistics;
            EXPECT_EQ(importer->GetStatistics(&statistics) && statistics.GetItemCount() > 0, c.counted);
            result = importer->Import(read);
        }
        EXPECT_EQ(result, c.reads);
        EXPECT_EQ(importer->GetStatus().GetCode(), c.code);
        if (!c.message.empty()) {
            EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), c.message);
        }
        EXPECT_EQ(read->GetRootNode()->GetChildCount(true), c.nodes);
        importer->Destroy();
        read->Destroy();
    }
}

} // namespace
