// The media section of legacy version-5 files, binary and ASCII: clips found beside the scene or
// extracted from the file into the media folder (and nowhere else), repeated and empty clips, and
// the textures and camera backgrounds that name a clip.
#include "QelReader6TestSupport.h"

#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelFileTexture.h"

#include <string>

using namespace Reader6;

namespace {

using Reader5Media = Reader5Test;

std::string Text(const char* text) { return text ? text : ""; }

} // namespace

TEST_P(Reader5Media, ClipsGiveTheirFilesToWhatNamesThem)
{
    QelPutFile(scratch / "walk.avi", "walk");
    QelPutFile(scratch / "take.avi", "take");
    Write5(5000, [&](QelNativeFile& f) {
        Model(f, "Box", [&] {
            f.BeginWriteField("Vertices");
            for (double v : {0, 0, 0, 1, 0, 0, 1, 1, 0}) f.WriteDouble(v);
            f.EndWriteField();
            f.BeginWriteField("PolygonVertexIndex");
            for (int v : {0, 1, -3}) f.WriteInt(v);
            f.EndWriteField();
            const std::pair<const char*, const char*> textures[] = {
                {"Texture::Wood", "Video::Walk"}, {"Texture::Plain", "Video::Empty"},
                {"Texture::Film", "Video::Take"},  {"Texture::Photo", "Video::Still"}};
            for (const auto& texture : textures)
                Field(f, "Texture", [&] { Entry(f, "Media", texture.second); }, texture.first);
        });
        Model(f, "Eye", [&] {
            Entry(f, "Type", "Camera");
            Entry(f, "Version", 220); // the camera record's own
            Entry(f, "Media", "Walk");
        });
        Field(f, "Media", [&] {
            Field(f, "Video", [&] {
                const auto clip = [&](const char* name, const std::function<void()>& body) {
                    Field(f, "Video", [&] {
                        Entry(f, "Type", "Clip");
                        body();
                    }, name);
                };
                // Missing where it says, present beside the scene by its relative name.
                clip("Video::Walk", [&] {
                    Entry(f, "Filename", "/nonexistent/walk.avi");
                    Entry(f, "RelativeFilename", "walk.avi");
                });
                clip("Video::Walk", [&] { Entry(f, "Filename", "/second/walk.avi"); });
                clip("Video::Empty", [&] {});
                clip("Video::Empty", [&] { Entry(f, "Filename", "/found/later.avi"); });
                clip("Video::Take", [&] {
                    Entry(f, "Version", 101);
                    Entry(f, "Filename", "../../escape/take.avi");
                    f.BeginWriteField("Content");
                    f.WriteEmbeddedFile((scratch / "take.avi").c_str(), nullptr);
                    f.EndWriteField();
                });
                Field(f, "Video", [&] {
                    Entry(f, "Type", "Image");
                    Entry(f, "Filename", "still.png");
                }, "Video::Still");
            });
        });
    });
    struct Row {
        bool extract;
        std::string wood;  // the file name of the texture naming "Walk", also the camera's background
        std::string plain; // of "Empty"
    };
    const Row rows[] = {
        {true, scratch / "walk.avi", "/found/later.avi"},
        // Without extraction a clip's file is its name as written.
        {false, "/nonexistent/walk.avi", "/found/later.avi"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.extract);
        settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|ExtractEmbeddedData", row.extract);
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelFileTexture* wood = Member<QelFileTexture>("Wood");
        ASSERT_NE(wood, nullptr);
        EXPECT_EQ(Text(wood->GetFileName()), row.wood);
        EXPECT_FALSE(QelString(wood->GetRelativeFileName()).IsEmpty()) << "a relative name is made for it";
        QelCamera* camera = scene->FindNodeByName("Eye")->GetCamera();
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(camera->GetBackgroundFileName(), nullptr);
        EXPECT_EQ(Text(camera->GetBackgroundFileName()), row.wood);
        EXPECT_EQ(Text(Member<QelFileTexture>("Plain")->GetFileName()), row.plain);
        EXPECT_EQ(Text(Member<QelFileTexture>("Photo")->GetFileName()), "") << "only clips are collected";
        const std::string film = Text(Member<QelFileTexture>("Film")->GetFileName());
        if (row.extract) {
            EXPECT_EQ(QelGetFile(film), "take") << film;
            EXPECT_EQ(film.find("escape"), std::string::npos) << "the name stays inside the media folder";
        } else {
            EXPECT_EQ(film.find(scratch.Path()), std::string::npos) << film << ": nothing extracted";
        }
    }
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|ExtractEmbeddedData", true);

    // Without the texture option the section is not read.
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Texture", false);
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(scene->FindNodeByName("Eye")->GetCamera()->GetBackgroundFileName(), nullptr);
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Texture", true);
}

INSTANTIATE_TEST_SUITE_P(BinaryAndAscii, Reader5Media, ::testing::Bool());
