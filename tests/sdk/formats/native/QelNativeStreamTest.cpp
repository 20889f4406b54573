// The streams beneath native files: plain streams over files and memory, the block cipher of
// encrypted files and the whole-file CRC.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelNativeCipherStream.h"
#include "sdk/formats/native/QelNativeCrcStream.h"
#include "sdk/formats/native/QelNativeStream.h"

#include "tests/sdk/core/QelFileTestSupport.h"

#include <gtest/gtest.h>
#include <nettle/twofish.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::string Decipher(const std::string& stored, size_t base)
{
    twofish_ctx context;
    twofish_set_key(&context, 16, kKey);
    std::string plain = stored;
    for (size_t at = base; at + 16 <= plain.size(); at += 16)
        twofish_decrypt(&context, 16, reinterpret_cast<uint8_t*>(plain.data() + at),
                        reinterpret_cast<const uint8_t*>(stored.data() + at));
    return plain;
}

} // namespace

TEST(QelNativeStream, OpensFilesAndMemoryAndReportsTheirModes)
{
    QelScratchFolder scratch;
    const std::string path = scratch / "bytes.bin";
    QelPutFile(path, "hello\nworld\n");
    for (int cache : {0, 8}) {
        QelNativeStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), 1, true, cache));
        EXPECT_EQ(stream.GetMode(), QelNativeStream::kReading);
        EXPECT_TRUE(stream.IsOpen());
        EXPECT_EQ(stream.Size(), 12);
        char line[32];
        ASSERT_NE(stream.ReadLine(line, sizeof line), nullptr);
        EXPECT_STREQ(line, "hello\n");
        EXPECT_EQ(stream.Tell(), 6);
        EXPECT_STREQ(stream.GetPath().Buffer(), path.c_str());
        EXPECT_TRUE(stream.Close());
        EXPECT_FALSE(stream.IsOpen());
    }
    QelNativeStream missing;
    EXPECT_FALSE(missing.Open((scratch / "none").c_str(), 1, true, 8));

    void* block = QelMalloc(4);
    std::memcpy(block, "abcd", 4);
    QelNativeStream memory;
    ASSERT_TRUE(memory.OpenMemory(block, 4));
    ASSERT_TRUE(memory.Seek(0, 2));
    EXPECT_TRUE(memory.Print("%d-%s", 12, "x"));
    void* grown = nullptr;
    memory.Flush(&grown);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(grown), 8), "abcd12-x");
    memory.Close();
    QelFree(grown);
}

TEST(QelNativeCipherStream, EnciphersWholeBlocksFromItsBase)
{
    QelScratchFolder scratch;
    const std::string path = scratch / "cipher.bin";
    const size_t base = 5; // the enciphered part need not start on 16
    {
        QelNativeStream file;
        ASSERT_TRUE(file.Open(path.c_str(), 4, true, 0));
        ASSERT_EQ(file.Write("HEAD!", base), base);
        QelNativeCipherStream cipher(&file, kKey, true);
        ASSERT_TRUE(cipher.Start());
        const std::string body(40, 'x');
        ASSERT_EQ(cipher.Write(body.data(), body.size()), body.size());
        // Three bytes in the middle of the first block: it is deciphered, changed, enciphered.
        ASSERT_TRUE(cipher.Seek(base + 6, 0));
        ASSERT_EQ(cipher.Write("abc", 3), 3u);
        EXPECT_EQ(cipher.Tell(), int64_t(base + 9));
        EXPECT_TRUE(cipher.Close());
        file.Close();
    }
    const std::string stored = QelGetFile(path);
    ASSERT_EQ(stored.size(), base + 48); // 40 bytes fill three whole blocks
    EXPECT_EQ(stored.substr(0, base), "HEAD!");
    const std::string plain = Decipher(stored, base);
    EXPECT_EQ(plain.substr(base, 40), std::string(6, 'x') + "abc" + std::string(31, 'x'));
    EXPECT_EQ(plain.substr(base + 40), std::string(8, '\0'));

    // Reading back through the cipher: the plain prefix, then deciphered blocks, then the end.
    QelNativeStream file;
    ASSERT_TRUE(file.Open(path.c_str(), 1, true, 8));
    file.Seek(base, 0);
    QelNativeCipherStream cipher(&file, kKey, false);
    ASSERT_TRUE(cipher.Start());
    ASSERT_TRUE(cipher.Seek(0, 0));
    char all[64] = {};
    EXPECT_EQ(cipher.Read(all, sizeof all), base + 48);
    EXPECT_EQ(std::string(all, base + 9), "HEAD!xxxxxxabc" + std::string());
    ASSERT_TRUE(cipher.Seek(base + 16, 0));
    char line[8];
    ASSERT_NE(cipher.ReadLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "xxxxxxx");
    EXPECT_EQ(cipher.Size(), 0);
    EXPECT_FALSE(cipher.Truncate(0));
}

// Writes larger than the cipher's window, with patches inside it, behind it in blocks already
// stored, across block edges and over the stored tail: the file deciphers to the same bytes as
// the writes made in memory, and reads through the cipher see them too.
TEST(QelNativeCipherStream, PatchesInAndBehindItsWindowDecipherAsWritten)
{
    struct Patch {
        size_t at;
        size_t length;
    };
    // A record writer's back-patches: near ones, far ones (stored, read back and stored again),
    // one over a block edge, one over the first bytes of the body.
    const Patch patches[] = {{70000, 12}, {250, 12}, {131071, 3}, {0, 16}, {47, 40}, {199990, 9}};
    // Over a plain file and over a buffered one (which an encrypted native file is written through):
    // the blocks read back behind the window come from the disk or from the buffer.
    for (const int cacheKiB : {0, 8}) {
        SCOPED_TRACE(cacheKiB);
        QelScratchFolder scratch;
        const std::string path = scratch / "window.bin";
        const size_t base = 3;
        std::string expected(base, 'h');
        {
            QelNativeStream file;
            ASSERT_TRUE(file.Open(path.c_str(), 4, true, cacheKiB));
            ASSERT_EQ(file.Write(expected.data(), base), base);
            QelNativeCipherStream cipher(&file, kKey, true);
            ASSERT_TRUE(cipher.Start());
            size_t chunk = 1;
            int next = 0;
            while (expected.size() < base + 200001) {
                std::string bytes(chunk, char('a' + expected.size() % 26));
                ASSERT_EQ(cipher.Write(bytes.data(), bytes.size()), bytes.size());
                expected += bytes;
                chunk = chunk % 997 + 13;
                // Each patch once the writes have passed it, then back to the end.
                if (next < int(std::size(patches)) &&
                    expected.size() > base + patches[next].at + patches[next].length) {
                    const Patch& p = patches[next++];
                    const std::string patch(p.length, char('0' + next));
                    const int64_t here = cipher.Tell();
                    ASSERT_TRUE(cipher.Seek(int64_t(base + p.at), 0));
                    ASSERT_EQ(cipher.Write(patch.data(), patch.size()), patch.size());
                    expected.replace(base + p.at, p.length, patch);
                    ASSERT_TRUE(cipher.Seek(here, 0));
                }
            }
            ASSERT_EQ(next, int(std::size(patches)));
            // The end of the stream counts the blocks the window still holds.
            ASSERT_TRUE(cipher.Seek(0, 2));
            EXPECT_EQ(cipher.Tell(), int64_t(base + (expected.size() - base + 15) / 16 * 16));
            char back[40];
            ASSERT_TRUE(cipher.Seek(int64_t(base + 30), 0));
            ASSERT_EQ(cipher.Read(back, sizeof back), sizeof back);
            EXPECT_EQ(std::string(back, sizeof back), expected.substr(base + 30, sizeof back));
            EXPECT_TRUE(cipher.Close());
            file.Close();
        }
        const std::string stored = QelGetFile(path);
        const size_t body = expected.size() - base;
        ASSERT_EQ(stored.size(), base + (body + 15) / 16 * 16);
        const std::string plain = Decipher(stored, base);
        EXPECT_TRUE(plain.compare(0, expected.size(), expected) == 0);
        EXPECT_EQ(plain.substr(expected.size()), std::string(stored.size() - expected.size(), '\0'));
    }
}

TEST(QelNativeCrcStream, ComputesTheNonReflectedRegister)
{
    // CRC-32/BZIP2 of "123456789" is 0xFC891918; the register is that before its final inversion.
    EXPECT_EQ(QelNativeCrcStream::Update(0xFFFFFFFF, "123456789", 9), ~0xFC891918u);
    EXPECT_EQ(QelNativeCrcStream::Update(QelNativeCrcStream::Update(0xFFFFFFFF, "1234", 4), "56789", 5), ~0xFC891918u);

    QelScratchFolder scratch;
    const std::string path = scratch / "crc.bin";
    {
        QelNativeStream file;
        ASSERT_TRUE(file.Open(path.c_str(), 4, true, 0));
        ASSERT_EQ(file.Write("123456789", 9), 9u);
        QelNativeCrcStream crc(&file, true);
        EXPECT_TRUE(crc.Close()); // appends the trailer
    }
    const std::string stored = QelGetFile(path);
    ASSERT_EQ(stored.size(), 13u);
    EXPECT_EQ(uint8_t(stored[9]), 0xFC);
    EXPECT_EQ(uint8_t(stored[12]), 0x18);
    QelNativeStream file;
    ASSERT_TRUE(file.Open(path.c_str(), 1, true, 0));
    QelNativeCrcStream crc(&file, false);
    uint32_t value = 0;
    ASSERT_TRUE(crc.Compute(value));
    EXPECT_EQ(value, QelNativeCrcStream::kResidue);
}
