// The cache library's file transport: statuses and their texts, "file:" URLs, reading to the end,
// copies refused onto themselves or while open, listings, directory trees made and removed (never
// through a link), moves, and the path records.
#include "../../core/QelFileTestSupport.h"

#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/cache/components/qz/qzCache/qzTransport.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct HandleDeleter {
    void operator()(qzResourceHandle* handle) const { QelDelete(handle); }
};
using Handle = std::unique_ptr<qzResourceHandle, HandleDeleter>;

Handle Open(const std::string& path) { return Handle(qzTransportRegistry::Instance().OpenHandle(path.c_str())); }

std::string Text(const qzWString& text) { return text.Utf8(); }

class TransportTest : public QelScratchFileTest {};

TEST_F(TransportTest, StatusesCarryTheirTexts)
{
    struct Case {
        int code;
        const char* text;
    } cases[] = {{0, ""}, {3, "End Of File"}, {9, "File is open"}, {13, "The directory is not empty"},
                 {18, "File does not exist"}, {19, "Cannot become the parent of a root directory"}};
    for (const Case& c : cases) {
        const qzStatus status = qzStatus::FromCode(c.code);
        EXPECT_EQ(status.code(), c.code);
        EXPECT_STREQ(status.GetMessage(), c.text);
        EXPECT_EQ(status.hasMessage(), c.code != 0);
    }
    EXPECT_EQ(qzStatus(4, "%s", "x"), qzStatus(4, "x"));
    EXPECT_NE(qzStatus(4, "x"), qzStatus(4, nullptr));
    qzStatus copy = qzStatus(-1, "lost %d", 7);
    EXPECT_STREQ(qzStatus(copy).GetMessage(), "lost 7");
}

TEST_F(TransportTest, UrlsAndPathsNameLocalResources)
{
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {{"file:///C:/data/x.mc", "C:/data/x.mc"}, {"C:\\data\\x.mc", "C:/data/x.mc"},
                 {"FILE:/x", "FILE:/x"},                   {"rel/x.mc", "rel/x.mc"}};
    for (const Case& c : cases) {
        Handle handle = Open(c.name);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(Text(handle->GetPath()), c.path) << c.name;
        EXPECT_EQ(Text(handle->GetTransportName()), "LocalFileTransport");
    }
    Handle handle = Open("/a/b/c.xml");
    EXPECT_EQ(Text(handle->GetDirectoryPart()), "/a/b/");
    EXPECT_EQ(Text(handle->GetNamePart()), "c.xml");
}

TEST_F(TransportTest, FilesReadToTheEndCopyAndMove)
{
    const std::string source = Put("source.bin", std::string(5000, 's'));
    Handle in = Open(source);
    ASSERT_TRUE(in->Open(qzResource::kRead).ok());
    EXPECT_EQ(in->Open(qzResource::kRead).code(), qzStatus::kOpen);
    char block[4096];
    uint64_t got = 0;
    EXPECT_TRUE(in->Read(block, sizeof block, &got).ok());
    EXPECT_EQ(got, 4096u);
    EXPECT_EQ(in->Read(block, sizeof block, &got).code(), qzStatus::kEndOfFile);
    EXPECT_EQ(got, 904u);
    Handle copy = Open(mScratch / "copy.bin");
    EXPECT_EQ(in->CopyTo(*copy).code(), qzStatus::kOpen);
    EXPECT_TRUE(in->Close().ok());
    EXPECT_EQ(in->Close().code(), qzStatus::kNotOpen);
    EXPECT_EQ(in->CopyTo(*Open(source)).code(), qzStatus::kNoOverwrite);
    ASSERT_TRUE(in->CopyTo(*copy).ok());
    EXPECT_EQ(QelGetFile(mScratch / "copy.bin"), std::string(5000, 's'));
    Handle moved = Open(mScratch / "moved.bin");
    ASSERT_TRUE(copy->MoveTo(*moved).ok());
    EXPECT_FALSE(PathExists(qzWString((mScratch / "copy.bin").c_str(), 1)));
    EXPECT_EQ(Open(mScratch / "gone")->Open(qzResource::kRead).code(), qzStatus::kMissing);

    qzFileInfo info;
    ASSERT_TRUE(GetPathInfo(qzWString(source.c_str(), 1), info).ok());
    EXPECT_TRUE(info.exists && info.readable && info.isFile && !info.isDirectory);
    EXPECT_EQ(info.size, 5000u);
    ASSERT_TRUE(GetPathInfo(qzWString((mScratch / "missing").c_str(), 1), info).ok());
    EXPECT_FALSE(info.exists || info.readable || info.writable);
    ASSERT_TRUE(Open(source)->GetInfo(info, true).ok());
    EXPECT_NE(std::string(info.owner.CStr()), "Unknown");
    std::string bytes(5000, 0);
    EXPECT_EQ(ReadFileToBuffer(qzWString(source.c_str(), 1), bytes.data(), 5000), 5000);
    EXPECT_EQ(ReadFileToBuffer(qzWString(source.c_str(), 1), bytes.data(), -1), -1);
    std::string more(6000, 0);
    EXPECT_EQ(ReadFileToBuffer(qzWString(source.c_str(), 1), more.data(), 6000), -1);
}

TEST_F(TransportTest, DirectoriesAreMadeListedAndRemovedWithoutFollowingLinks)
{
    const std::string top = mScratch / "a";
    Handle deep = Open(top + "/b/c");
    ASSERT_TRUE(deep->MakeDirectories().ok());
    EXPECT_TRUE(Platform::IsFolder((top + "/b/c").c_str()));
    EXPECT_TRUE(Open(top)->MakeDirectories().ok());
    EXPECT_EQ(Open(top)->MakeDirectory().code(), qzStatus::kFileExists);
    Put("a/b/f.txt", "f");
    qzStringList names;
    ASSERT_TRUE(Open(top + "/b")->List(names, false).ok());
    std::sort(names.begin(), names.end(), [](const qzWString& x, const qzWString& y) { return x < y; });
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(Text(names[0]), ".");
    EXPECT_EQ(Text(names[1]), "..");
    EXPECT_EQ(Text(names[3]), "f.txt");
    ASSERT_TRUE(Open(top + "/b")->List(names, true).ok());
    EXPECT_EQ(Text(names[0]).rfind(top + "/b/", 0), 0u);
    EXPECT_EQ(Open(top + "/b/f.txt")->List(names, false).code(), qzStatus::kNotDirectory);

    // A link inside the tree to a folder outside it: the link goes, the folder stays whole.
    const std::string outside = mScratch / "outside";
    ASSERT_TRUE(Platform::CreateFolder(outside.c_str()));
    Put("outside/keep.txt", "keep");
    std::error_code error;
    std::filesystem::create_directory_symlink(outside, top + "/b/link", error);
    ASSERT_FALSE(error);
    EXPECT_EQ(Open(top)->Remove(0x40).code(), qzStatus::kNotEmpty);
    EXPECT_TRUE(Open(top)->Remove(0).ok());
    EXPECT_FALSE(Platform::PathExists(top.c_str()));
    EXPECT_EQ(QelGetFile(outside + "/keep.txt"), "keep");
}

} // namespace
