// Paths around a native file: its folder and relative names, the media folder chosen for embedded
// files, template folders, and extraction of embedded media, confined to the folder it is meant for.
#include "QelNativeTestSupport.h"

#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/io/QelXRefManager.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

using namespace QelNativeTest;

namespace {

class NativePaths : public ::testing::Test {
protected:
    // Writes a native file whose main section holds one "Content" field per media content.
    void WriteScene(const std::string& path, const std::vector<std::string>& contents)
    {
        const Encoder e;
        FileSpec spec;
        for (const std::string& c : contents) {
            Record r("Content");
            r.values = {e.Raw(Bytes(c.begin(), c.end()))};
            spec.sections[0].push_back(r);
        }
        const Bytes bytes = Build(spec);
        QelPutFile(path, std::string(bytes.begin(), bytes.end()));
    }
    void OpenScene(const std::string& path)
    {
        mFile.SetVersion7Mode(true);
        ASSERT_TRUE(mFile.ProjectOpen(path.c_str(), nullptr, false, true, nullptr)) << mStatus.GetErrorString();
    }
    // Extracts the next "Content" field as if it came from the given source path.
    bool Extract(const std::string& source, std::string& out, bool* written, const char* folder = nullptr)
    {
        EXPECT_TRUE(mFile.BeginReadField("Content"));
        QelString path(source.c_str());
        QelString relative(QelPathUtils::GetFileName(source.c_str(), true));
        const bool ok = mFile.ExtractEmbeddedFile(path, relative, folder, written);
        mFile.EndReadField();
        out = path.Buffer();
        mRelative = relative.Buffer();
        return ok;
    }

    QelScratchFolder mScratch;
    QelStatus mStatus;
    QelNativeFile mFile{&mStatus};
    std::string mRelative;
};

} // namespace

TEST_F(NativePaths, NamesRelativeToTheFile)
{
    const std::string scene = mScratch / "scenes/a.qel";
    ASSERT_TRUE(QelPathUtils::CreateFolder((mScratch / "scenes").c_str()));
    WriteScene(scene, {});
    OpenScene(scene);
    EXPECT_EQ(std::string(mFile.GetFullPath("tex/wood.png")), mScratch / "scenes/tex/wood.png");
    EXPECT_EQ(std::string(mFile.GetFullFilePath("../b.png")), mScratch / "b.png");
    EXPECT_EQ(std::string(mFile.GetRelativePath((mScratch / "scenes/tex/wood.png").c_str())), "tex/wood.png");
    EXPECT_EQ(std::string(mFile.GetDirectoryProjectFolder(false)), "");
    EXPECT_EQ(std::string(mFile.GetDirectoryProjectFolder(true)), mScratch / "scenes/a.qed/");
    EXPECT_TRUE(QelPathUtils::FolderExists((mScratch / "scenes/a.qed").c_str()));
}

TEST_F(NativePaths, MediaOfOneNameFromTwoFoldersAreKeptApart)
{
    const std::string scene = mScratch / "a.qel";
    WriteScene(scene, {"first", "second", "first again"});
    OpenScene(scene);
    std::string out;
    bool written = false;
    ASSERT_TRUE(Extract("C:\\one\\wood.png", out, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(out, mScratch / "a.qem/wood.png");
    EXPECT_EQ(mRelative, "a.qem/wood.png");
    EXPECT_EQ(QelGetFile(out), "first");
    ASSERT_TRUE(Extract("/two/wood.png", out, &written));
    EXPECT_EQ(out, mScratch / "a.qem/1/wood.png");
    EXPECT_EQ(QelGetFile(out), "second");
    // The same source again is not written again: the first destination stands.
    ASSERT_TRUE(Extract("C:\\one\\wood.png", out, &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(out, mScratch / "a.qem/wood.png");
    EXPECT_EQ(QelGetFile(out), "first");
    EXPECT_TRUE(mFile.IsExtractingMedia());
}

TEST_F(NativePaths, ManyMediaOfOneNameTakeTheNextFreeNumbers)
{
    const std::string scene = mScratch / "a.qel";
    WriteScene(scene, {"0", "1", "2", "3", "4", "again"});
    OpenScene(scene);
    std::string out;
    bool written = false;
    // Every number handed out stays taken; the next source of that name gets the next one.
    const char* expected[] = {"a.qem/wood.png", "a.qem/1/wood.png", "a.qem/2/wood.png", "a.qem/3/wood.png",
                              "a.qem/4/wood.png"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Extract("/source" + std::to_string(i) + "/wood.png", out, &written));
        EXPECT_TRUE(written);
        EXPECT_EQ(out, mScratch / expected[i]);
        EXPECT_EQ(QelGetFile(out), std::to_string(i));
    }
    // The first destination of a source still stands.
    ASSERT_TRUE(Extract("/source1/wood.png", out, &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(out, mScratch / "a.qem/1/wood.png");
}

TEST_F(NativePaths, ExtractionStaysInsideItsFolder)
{
    const std::string scene = mScratch / "a.qel";
    WriteScene(scene, {"evil", "evil", "evil", ""});
    OpenScene(scene);
    const std::string outside = mScratch / "outside.txt";
    QelPutFile(outside, "untouched");
    ASSERT_TRUE(QelPathUtils::CreateFolder((mScratch / "a.qem").c_str()));
    ASSERT_EQ(symlink(outside.c_str(), (mScratch / "a.qem/link.png").c_str()), 0);

    std::string out;
    bool written = true;
    // A path made of ".." names no file; a name that is a link out of the folder is not written.
    EXPECT_FALSE(Extract("/somewhere/..", out, &written));
    EXPECT_FALSE(written);
    EXPECT_FALSE(Extract("C:\\x\\link.png", out, &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(QelGetFile(outside), "untouched");
    // Parent steps of the source path do not carry over: only its file name is used.
    ASSERT_TRUE(Extract("../../../evil.png", out, &written));
    EXPECT_EQ(out, mScratch / "a.qem/evil.png");
    // An empty content writes nothing.
    EXPECT_FALSE(Extract("/x/empty.png", out, &written));
    EXPECT_FALSE(QelFileUtils::Exists((mScratch / "a.qem/empty.png").c_str()));
}

TEST_F(NativePaths, AnExplicitFolderTakesTheMedia)
{
    const std::string scene = mScratch / "a.qel";
    WriteScene(scene, {"bytes"});
    OpenScene(scene);
    std::string out;
    bool written = false;
    const std::string folder = mScratch / "chosen";
    ASSERT_TRUE(Extract("/x/tex.png", out, &written, folder.c_str()));
    EXPECT_EQ(out, mScratch / "chosen/tex.png");
    EXPECT_EQ(QelGetFile(out), "bytes");
}

TEST_F(NativePaths, AProjectFolderHoldsOneMediaFolderPerFile)
{
    QelXRefManager resolver;
    const std::string project = mScratch / "embedded";
    resolver.AddXRefProject(kQelXRefEmbeddedFileProject, project.c_str());
    std::vector<std::string> folders;
    for (const char* sub : {"one", "two"}) {
        const std::string dir = mScratch / sub;
        ASSERT_TRUE(QelPathUtils::CreateFolder(dir.c_str()));
        const std::string scene = dir + "/Scene.QEL";
        WriteScene(scene, {});
        OpenScene(scene);
        mFile.SetXRefManager(&resolver);
        const std::string media = mFile.GetMediaFolderPath(true);
        std::string lower = scene;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        char hex[16];
        std::snprintf(hex, sizeof hex, "%lX",
                      adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(lower.data()), uInt(lower.size())));
        EXPECT_EQ(media, project + "/" + hex + "/Scene.qem/");
        EXPECT_TRUE(QelPathUtils::FolderExists(media.c_str()));
        folders.push_back(media);
    }
    EXPECT_NE(folders[0], folders[1]);

    // Without a resolver, the media folder lies beside the file.
    const std::string scene = mScratch / "plain.qel";
    WriteScene(scene, {});
    OpenScene(scene);
    mFile.SetXRefManager(nullptr);
    EXPECT_EQ(std::string(mFile.GetMediaFolderPath(false)), "");
    EXPECT_EQ(std::string(mFile.GetMediaFolderPath(true)), mScratch / "plain.qem/");
    mFile.SetMediaFolder("/explicit/folder");
    EXPECT_STREQ(mFile.GetMediaFolder(), "/explicit/folder/");
}

TEST_F(NativePaths, TemplateFoldersFollowTheDottedName)
{
    const std::string scene = mScratch / "a.qel";
    WriteScene(scene, {});
    OpenScene(scene);
    EXPECT_EQ(std::string(mFile.GetTemplateFolderPath("Vendor.Kind.Name", true)), mScratch / "a.qem/templates/Vendor/Kind/");
    EXPECT_TRUE(QelPathUtils::FolderExists((mScratch / "a.qem/templates/Vendor/Kind").c_str()));
    EXPECT_FALSE(QelPathUtils::FolderExists((mScratch / "a.qem/templates/Vendor/Kind/Name").c_str()));
    // A part that would leave the folder names no folder at all.
    EXPECT_EQ(std::string(mFile.GetTemplateFolderPath("x/...y", true)), "");
}

// Extraction writes only files it makes: a file already at the destination is not replaced, and
// a folder there sends the media to a numbered place inside the same folder, never elsewhere.
TEST_F(NativePaths, WhatIsAlreadyAtTheDestinationStaysAndTheMediaStayInTheFolder)
{
    const std::string scene = mScratch / "a.qel";
    WriteScene(scene, {"wood", "probe"});
    OpenScene(scene);
    ASSERT_TRUE(QelPathUtils::CreateFolder((mScratch / "a.qem/escape_probe.png").c_str()));
    QelPutFile(mScratch / "a.qem/wood.png", "theirs");
    std::string out;
    bool written = false;
    ASSERT_TRUE(Extract("/x/wood.png", out, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(out, mScratch / "a.qem/1/wood.png");
    EXPECT_EQ(QelGetFile(out), "wood");
    EXPECT_EQ(QelGetFile(mScratch / "a.qem/wood.png"), "theirs");
    ASSERT_TRUE(Extract("/x/escape_probe.png", out, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(out, mScratch / "a.qem/1/escape_probe.png");
    EXPECT_EQ(QelGetFile(out), "probe");
    EXPECT_TRUE(QelPathUtils::FolderExists((mScratch / "a.qem/escape_probe.png").c_str()));
}
