#include "KernelTestSupport.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/ZLibFile.h"

#include <zlib.h>

#include <vector>

using Vantorium::File;
using Vantorium::GlobalHeap;
using Vantorium::MemoryFile;
using Vantorium::MemoryHeap;
using Vantorium::Ptr;
using Vantorium::String;
using Vantorium::Wqo::ZLibFile;

namespace {

class KernelZLib : public KernelTest {
protected:
    void TearDown() override
    {
        Memory = nullptr; // before the kernel stops
        KernelTest::TearDown();
    }
    // A source of a 3-byte header, the deflated payload and trailing bytes.
    void MakeSource(size_t size, size_t trailing = 0)
    {
        Plain.resize(size);
        uint32_t x = 12345;
        for (uint8_t& b : Plain) b = uint8_t((x = x * 1103515245 + 12345) >> 24) & 0x3F; // compressible
        uLongf packedSize = compressBound(uLong(size));
        std::vector<uint8_t> packed(packedSize);
        compress2(packed.data(), &packedSize, Plain.data(), uLong(size), 6);
        Packed = packedSize;
        Source.assign({'H', 'D', 'R'});
        Source.insert(Source.end(), packed.begin(), packed.begin() + long(packedSize));
        Source.insert(Source.end(), trailing, 0xEE);
        Memory = Ptr<MemoryFile>::Adopt(new MemoryFile(String("movie.swf"), Source.data(), int32_t(Source.size())));
        Memory->Seek(3, File::Seek_Set);
    }
    bool Matches(const uint8_t* bytes, int32_t from, int32_t count) const
    {
        return std::equal(bytes, bytes + count, Plain.begin() + from);
    }

    std::vector<uint8_t> Plain, Source;
    size_t Packed = 0;
    Ptr<MemoryFile> Memory;
};

} // namespace

TEST_F(KernelZLib, ShortBackSeeksComeFromTheHistory)
{
    MakeSource(30000);
    Ptr<ZLibFile> z = Ptr<ZLibFile>::Adopt(new ZLibFile(Memory.Get()));
    ASSERT_TRUE(z->IsValid());
    EXPECT_STREQ(z->GetFilePath(), "movie.swf");
    std::vector<uint8_t> buffer(10000);
    EXPECT_EQ(z->Read(buffer.data(), 10000), 10000);
    EXPECT_TRUE(Matches(buffer.data(), 0, 10000));
    const int32_t sourceAt = Memory->Tell();
    EXPECT_EQ(z->Seek(9000, File::Seek_Set), 9000);
    EXPECT_EQ(Memory->Tell(), sourceAt); // nothing re-read
    EXPECT_EQ(z->Read(buffer.data(), 2000), 2000); // 1000 from the history, 1000 new
    EXPECT_TRUE(Matches(buffer.data(), 9000, 2000));
    EXPECT_EQ(z->Tell(), 11000);
    // A longer way back restarts inflation from the compressed data's start.
    EXPECT_EQ(z->Seek(1000, File::Seek_Set), 1000);
    EXPECT_EQ(z->Read(buffer.data(), 500), 500);
    EXPECT_TRUE(Matches(buffer.data(), 1000, 500));
    EXPECT_EQ(z->SkipBytes(100), 1600);
    EXPECT_EQ(z->Read(buffer.data(), 4), 4);
    EXPECT_TRUE(Matches(buffer.data(), 1600, 4));
}

TEST_F(KernelZLib, LengthAndSeeksFromTheEnd)
{
    MakeSource(5000);
    Ptr<ZLibFile> z = Ptr<ZLibFile>::Adopt(new ZLibFile(Memory.Get()));
    uint8_t buffer[64];
    z->Read(buffer, 20);
    EXPECT_EQ(z->GetLength(), 5000);
    EXPECT_EQ(z->Tell(), 20);
    EXPECT_EQ(z->BytesAvailable(), 4980);
    EXPECT_EQ(z->Seek(-10, File::Seek_End), 4990);
    EXPECT_EQ(z->Read(buffer, 64), 10);
    EXPECT_TRUE(Matches(buffer, 4990, 10));
    EXPECT_EQ(z->Read(buffer, 64), 0); // past the end of the stream
    EXPECT_EQ(z->Seek(0, File::Seek_End), 5000);
    EXPECT_EQ(z->GetErrorCode(), 0);
    EXPECT_EQ(z->Write(buffer, 4), 0);
    EXPECT_FALSE(z->IsWritable());
}

TEST_F(KernelZLib, CloseLeavesTheSourceJustAfterTheCompressedData)
{
    MakeSource(2000, 300);
    Ptr<ZLibFile> z = Ptr<ZLibFile>::Adopt(new ZLibFile(Memory.Get()));
    std::vector<uint8_t> buffer(4000);
    EXPECT_EQ(z->Read(buffer.data(), 4000), 2000);
    // The whole source went in with one read: the 300 trailing bytes were never used.
    EXPECT_EQ(Memory->Tell(), int32_t(Source.size()));
    EXPECT_TRUE(z->Close());
    EXPECT_EQ(Memory->Tell(), int32_t(3 + Packed));
    EXPECT_FALSE(z->IsValid());
    EXPECT_FALSE(z->Close());
    EXPECT_EQ(z->Read(buffer.data(), 1), -1);
    EXPECT_EQ(z->Tell(), -1);
}

TEST_F(KernelZLib, CorruptStreamSetsTheErrorFlag)
{
    // A bad checksum at the end: every byte comes out, then the error is flagged.
    MakeSource(20000);
    Source[3 + Packed - 1] ^= 0x55;
    Ptr<ZLibFile> z = Ptr<ZLibFile>::Adopt(new ZLibFile(Memory.Get()));
    std::vector<uint8_t> buffer(20000);
    EXPECT_EQ(z->Read(buffer.data(), 20000), 20000);
    EXPECT_TRUE(Matches(buffer.data(), 0, 20000));
    EXPECT_EQ(z->GetErrorCode(), 1);
    EXPECT_TRUE(z->IsValid());
    EXPECT_EQ(z->GetLength(), 0);
    EXPECT_EQ(z->BytesAvailable(), 0);
    EXPECT_EQ(z->Seek(0, File::Seek_Set), 20000); // the position stays
    EXPECT_EQ(z->Read(buffer.data(), 100), 0);

    // A bad header: nothing comes out at all.
    MakeSource(1000);
    Source[3] ^= 0xFF;
    Ptr<ZLibFile> bad = Ptr<ZLibFile>::Adopt(new ZLibFile(Memory.Get()));
    EXPECT_EQ(bad->Read(buffer.data(), 1000), 0);
    EXPECT_EQ(bad->GetErrorCode(), 1);
    EXPECT_EQ(bad->Tell(), 0);
}

TEST_F(KernelZLib, MissingSourceGivesAnInvalidFile)
{
    Ptr<ZLibFile> none = Ptr<ZLibFile>::Adopt(new ZLibFile(nullptr));
    EXPECT_FALSE(none->IsValid());
    uint8_t b;
    EXPECT_EQ(none->Read(&b, 1), -1);
    EXPECT_EQ(none->Tell(), -1);
    EXPECT_EQ(none->Seek(0, 0), -1);
    EXPECT_EQ(none->GetLength(), 0);
    Ptr<MemoryFile> empty = Ptr<MemoryFile>::Adopt(new MemoryFile(String("x"), nullptr, 0));
    EXPECT_FALSE(Ptr<ZLibFile>::Adopt(new ZLibFile(empty.Get()))->IsValid());
}

TEST_F(KernelZLib, InflationMemoryComesFromTheFilesHeap)
{
    MakeSource(3000);
    MemoryHeap* heap = GlobalHeap->CreateHeap("Loader", MemoryHeap::HeapDesc{});
    auto* z = new (heap) ZLibFile(Memory.Get());
    uint8_t buffer[100];
    EXPECT_EQ(z->Read(buffer, 100), 100);
    // The state and zlib's window and tables all live in the loader's heap.
    EXPECT_GT(heap->GetUsedSize(), sizeof(ZLibFile) + 8192 + 32768);
    z->Release();
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    heap->Release();
}
