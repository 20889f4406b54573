#include "KernelTestSupport.h"

#include "platform/PlatformFileSystem.h"
#include "ui/kernel/BufferedFile.h"
#include "ui/kernel/FILEFile.h"
#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysFile.h"

#include <cerrno>
#include <string>
#include <vector>

using Vantorium::BufferedFile;
using Vantorium::File;
using Vantorium::FILEFile;
using Vantorium::MemoryFile;
using Vantorium::Ptr;
using Vantorium::String;
using Vantorium::SysFile;

namespace {

class KernelFile : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        ASSERT_TRUE(Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "vtfile", Folder));
    }
    void TearDown() override
    {
        Platform::RemoveFolderTree(Folder.c_str());
        KernelTest::TearDown();
    }
    std::string PathOf(const char* name) const { return Folder + "/" + name; }
    // A file of count bytes, byte i being i % 251.
    std::string MakeFile(const char* name, int count) const
    {
        const std::string path = PathOf(name);
        std::FILE* f = Platform::OpenFile(path.c_str(), "wb");
        for (int i = 0; i < count; ++i) std::fputc(i % 251, f);
        std::fclose(f);
        return path;
    }
    static bool Matches(const uint8_t* bytes, int from, int count)
    {
        for (int i = 0; i < count; ++i)
            if (bytes[i] != uint8_t((from + i) % 251)) return false;
        return true;
    }
    std::string Folder;
};

// A source that records the size of every read it is asked for.
class RecordingFile : public MemoryFile {
public:
    using MemoryFile::MemoryFile;
    int32_t Read(void* buffer, int32_t count) override
    {
        Requests.push_back(count);
        return MemoryFile::Read(buffer, count);
    }
    std::vector<int32_t> Requests;
};

} // namespace

TEST_F(KernelFile, MissingFileGivesAnUnopenedSysFile)
{
    Ptr<SysFile> file = Ptr<SysFile>::Adopt(new SysFile(String(PathOf("missing").c_str()), 0x21, 0666));
    EXPECT_FALSE(file->IsValid());
    char buffer[4];
    EXPECT_EQ(file->Read(buffer, 4), -1);
    EXPECT_EQ(file->GetErrorCode(), File::Error_FileNotFound);
    EXPECT_EQ(file->GetFilePath(), nullptr);
    EXPECT_FALSE(file->Close());
    Ptr<SysFile> blank = Ptr<SysFile>::Adopt(new SysFile());
    EXPECT_FALSE(blank->IsValid());
    EXPECT_EQ(blank->Seek(0, 0), -1);
}

TEST(FileFlags, ModesAndErrorCodes)
{
    EXPECT_STREQ(FILEFile::ModeForFlags(0x06), "wb");
    EXPECT_STREQ(FILEFile::ModeForFlags(0x05), "w+b");
    EXPECT_STREQ(FILEFile::ModeForFlags(0x09), "a+b");
    EXPECT_STREQ(FILEFile::ModeForFlags(0x08), "ab");
    EXPECT_STREQ(FILEFile::ModeForFlags(0x03), "r+b");
    EXPECT_STREQ(FILEFile::ModeForFlags(0x01), "rb");
    EXPECT_STREQ(FILEFile::ModeForFlags(0x21), "rb");
    EXPECT_EQ(Vantorium::FileErrorFromErrno(ENOENT), 4097);
    EXPECT_EQ(Vantorium::FileErrorFromErrno(EACCES), 4098);
    EXPECT_EQ(Vantorium::FileErrorFromErrno(EPERM), 4098);
    EXPECT_EQ(Vantorium::FileErrorFromErrno(ENOSPC), 4100);
    EXPECT_EQ(Vantorium::FileErrorFromErrno(EIO), 4099);
    EXPECT_STREQ(Vantorium::GetShortFileName("name"), "name");
    EXPECT_STREQ(Vantorium::GetShortFileName("/name"), "name");
    EXPECT_STREQ(Vantorium::GetShortFileName("a\\b/c\\d"), "d");
    EXPECT_STREQ(Vantorium::GetShortFileName("a/b\\"), "");
}

TEST_F(KernelFile, FileFileWritesReadsAndSeeks)
{
    const std::string path = PathOf("rw.bin");
    Ptr<File> file = Ptr<File>::Adopt(new FILEFile(String(path.c_str()), File::Open_Read | File::Open_Write | File::Open_Truncate));
    ASSERT_TRUE(file->IsValid());
    EXPECT_TRUE(file->IsWritable());
    EXPECT_STREQ(file->GetFilePath(), path.c_str());
    EXPECT_EQ(file->Write("hello world", 11), 11);
    EXPECT_EQ(file->Seek(6, File::Seek_Set), 6);
    char word[6] = {};
    EXPECT_EQ(file->Read(word, 5), 5); // switching from writing to reading
    EXPECT_STREQ(word, "world");
    EXPECT_EQ(file->Seek(-5, File::Seek_End), 6);
    EXPECT_EQ(file->Write("WORLD", 5), 5);
    EXPECT_EQ(file->GetLength(), 11);
    EXPECT_EQ(file->Tell(), 11);
    EXPECT_EQ(file->SeekToBegin(), 0);
    EXPECT_EQ(file->SkipBytes(3), 3);
    EXPECT_EQ(file->BytesAvailable(), 8);
    EXPECT_EQ(file->Read(word, 5), 5);
    EXPECT_EQ(std::string(word, 5), "lo WO");
    EXPECT_FALSE(file->ChangeSize(3));
    EXPECT_EQ(file->GetErrorCode(), File::Error_IOError);
    EXPECT_TRUE(file->Flush());
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->IsValid());
    EXPECT_EQ(file->Read(word, 1), -1);
    EXPECT_FALSE(file->Close());
    // Reading at the end is no error.
    Ptr<File> again = Ptr<File>::Adopt(new FILEFile(String(path.c_str()), File::Open_Read));
    EXPECT_FALSE(again->IsWritable());
    char all[32];
    EXPECT_EQ(again->Read(all, 32), 11);
    EXPECT_EQ(again->GetErrorCode(), 0);
    EXPECT_EQ(std::string(all, 11), "hello WORLD");
    Platform::FileStatus status;
    ASSERT_TRUE(Platform::GetFileStatus(path.c_str(), status));
    Vantorium::FileStat stat;
    ASSERT_TRUE(SysFile::GetFileStat(&stat, String(path.c_str())));
    EXPECT_EQ(stat.FileSize, 11);
    EXPECT_EQ(stat.ModifyTime, status.modificationTime);
    EXPECT_FALSE(SysFile::GetFileStat(&stat, String(PathOf("none").c_str())));
}

TEST_F(KernelFile, BufferedReadsServeSeeksInsideTheBuffer)
{
    const std::string path = MakeFile("ten.bin", 10000);
    Ptr<SysFile> file = Ptr<SysFile>::Adopt(new SysFile(String(path.c_str()), 0x21));
    ASSERT_TRUE(file->IsValid());
    File* buffered = file->GetDelegate();
    File* disk = static_cast<BufferedFile*>(buffered)->GetDelegate();
    uint8_t bytes[9000];
    EXPECT_EQ(file->Read(bytes, 100), 100);
    EXPECT_TRUE(Matches(bytes, 0, 100));
    EXPECT_EQ(file->Tell(), 100);
    EXPECT_EQ(disk->Tell(), 8184); // one buffer's worth was read
    EXPECT_EQ(file->Seek(0, File::Seek_Set), 0);
    EXPECT_EQ(disk->Tell(), 8184); // served by the buffer
    EXPECT_EQ(file->Seek(40, File::Seek_Cur), 40);
    EXPECT_EQ(file->Read(bytes, 10), 10);
    EXPECT_TRUE(Matches(bytes, 40, 10));
    EXPECT_EQ(file->Seek(9000, File::Seek_Set), 9000);
    EXPECT_EQ(disk->Tell(), 9000);
    EXPECT_EQ(file->BytesAvailable(), 1000);
    EXPECT_EQ(file->Read(bytes, 2000), 1000);
    EXPECT_TRUE(Matches(bytes, 9000, 1000));

    // 8000 consumed from a full buffer, then 5000 more: 184 from the buffer and the rest after it.
    file->Seek(0, File::Seek_Set);
    EXPECT_EQ(file->Read(bytes, 10), 10);
    EXPECT_EQ(file->Read(bytes, 7990), 7990);
    EXPECT_EQ(file->Read(bytes, 5000), 2000);
    EXPECT_TRUE(Matches(bytes, 8000, 2000));
    file->Seek(0, File::Seek_Set);
    file->Read(bytes, 8000);
    EXPECT_EQ(file->Read(bytes, 1500), 1500);
    EXPECT_TRUE(Matches(bytes, 8000, 1500));
    EXPECT_EQ(file->Tell(), 9500);
    EXPECT_EQ(file->SkipBytes(300), 300);
    EXPECT_EQ(file->Tell(), 9800);
    EXPECT_EQ(file->GetLength(), 10000);
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->IsValid());
    EXPECT_EQ(file->GetErrorCode(), File::Error_FileNotFound);
}

TEST_F(KernelFile, BufferedWritesReachTheDiskOnClose)
{
    const std::string path = PathOf("out.bin");
    Ptr<SysFile> file = Ptr<SysFile>::Adopt(new SysFile(String(path.c_str()), File::Open_Write | File::Open_Truncate | File::Open_Buffered));
    ASSERT_TRUE(file->IsValid());
    EXPECT_EQ(file->Write("0123456789", 10), 10);
    EXPECT_EQ(file->Tell(), 10);
    EXPECT_EQ(file->GetLength(), 10);
    Platform::FileStatus status;
    ASSERT_TRUE(Platform::GetFileStatus(path.c_str(), status));
    EXPECT_EQ(status.size, 0); // still in the buffer
    std::vector<uint8_t> big(6000, 0x5A);
    EXPECT_EQ(file->Write(big.data(), 6000), 6000);
    EXPECT_EQ(file->Write(big.data(), 5000), 5000); // does not fit: the buffer is written first
    EXPECT_EQ(file->Tell(), 11010);
    EXPECT_TRUE(file->Close());
    ASSERT_TRUE(Platform::GetFileStatus(path.c_str(), status));
    EXPECT_EQ(status.size, 11010);
}

TEST_F(KernelFile, CopyFromStreamUsesChunksOf16K)
{
    std::vector<uint8_t> data(40000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i % 251);
    Ptr<RecordingFile> source = Ptr<RecordingFile>::Adopt(new RecordingFile(String("mem"), data.data(), 40000));
    const std::string path = PathOf("copy.bin");
    Ptr<File> target = Ptr<File>::Adopt(new FILEFile(String(path.c_str()), File::Open_Write | File::Open_Truncate));
    EXPECT_EQ(target->CopyFromStream(source.Get(), 40000), 40000);
    EXPECT_EQ(source->Requests, (std::vector<int32_t>{16384, 16384, 7232}));
    target->Close();
    Ptr<File> check = Ptr<File>::Adopt(new FILEFile(String(path.c_str()), File::Open_Read));
    std::vector<uint8_t> back(40000);
    EXPECT_EQ(check->Read(back.data(), 40000), 40000);
    EXPECT_EQ(back, data);
}

TEST_F(KernelFile, PeekFileHeaderRestoresThePosition)
{
    const std::string path = MakeFile("peek.bin", 64);
    Ptr<SysFile> file = Ptr<SysFile>::Adopt(new SysFile(String(path.c_str()), 0x21));
    file->Seek(10, File::Seek_Set);
    uint8_t scratch[18];
    const uint8_t* header = Vantorium::PeekFileHeader(file.Get(), nullptr, 0, scratch, 18);
    ASSERT_EQ(header, scratch);
    EXPECT_TRUE(Matches(header, 10, 18));
    EXPECT_EQ(file->Tell(), 10);
    const uint8_t given[4] = {1, 2, 3, 4};
    EXPECT_EQ(Vantorium::PeekFileHeader(file.Get(), given, 4, scratch, 4), given);
    file->Seek(60, File::Seek_Set);
    EXPECT_EQ(Vantorium::PeekFileHeader(file.Get(), nullptr, 0, scratch, 8), nullptr); // only 4 came
    EXPECT_EQ(Vantorium::PeekFileHeader(nullptr, given, 4, scratch, 2), nullptr);
}

TEST_F(KernelFile, MemoryFileStaysInsideItsBlock)
{
    const uint8_t data[] = {10, 11, 12, 13, 14};
    Ptr<MemoryFile> file = Ptr<MemoryFile>::Adopt(new MemoryFile(String("mem.bin"), data, 5));
    EXPECT_TRUE(file->IsValid());
    uint8_t out[8] = {};
    EXPECT_EQ(file->Read(out, 3), 3);
    EXPECT_EQ(out[2], 12);
    EXPECT_EQ(file->SkipBytes(10), 2);
    EXPECT_EQ(file->BytesAvailable(), 0);
    EXPECT_EQ(file->Seek(-9, File::Seek_Cur), -4); // not limited to the block
    EXPECT_EQ(file->Read(out, 3), 0);              // but nothing outside it is read
    EXPECT_EQ(file->Seek(2, File::Seek_End), 3);
    EXPECT_EQ(file->Read(out, 8), 2);
    EXPECT_TRUE(file->ChangeSize(1000));
    EXPECT_EQ(file->GetLength(), 1000);
    file->Seek(4, File::Seek_Set);
    EXPECT_EQ(file->Read(out, 8), 1); // the block still ends where it ends
    EXPECT_EQ(file->Write(out, 1), 0);
    EXPECT_FALSE(Ptr<MemoryFile>::Adopt(new MemoryFile(String(""), data, 5))->IsValid());
    EXPECT_FALSE(Ptr<MemoryFile>::Adopt(new MemoryFile(String("x"), nullptr, 5))->IsValid());
    EXPECT_FALSE(Ptr<MemoryFile>::Adopt(new MemoryFile(String("x"), data, 0))->IsValid());
}
