// Compressed movie data through the kernel's zlib file: reads, seeks both ways (through the
// history and by restarting), lengths and close on hostile streams, with zlib allocating through
// the kernel heaps.
#include "UiKernelFuzz.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/ZLibFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using Vantorium::File;
using Vantorium::Ptr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 65536) return 0;
    StartUiKernelOnce();
    // The first four bytes steer the reads and seeks; the rest is the source file.
    const uint8_t steer[4] = {data[0], data[1], data[2], data[3]};
    std::vector<uint8_t> source(data + 4, data + size);
    Ptr<Vantorium::MemoryFile> memory =
        Ptr<Vantorium::MemoryFile>::Adopt(new Vantorium::MemoryFile(Vantorium::String("fuzz.swf"), source.data(), int32_t(source.size())));
    Ptr<Vantorium::Wqo::ZLibFile> z = Ptr<Vantorium::Wqo::ZLibFile>::Adopt(new Vantorium::Wqo::ZLibFile(memory.Get()));
    if (!z->IsValid()) return 0;
    std::vector<uint8_t> buffer(8192);
    int32_t total = 0;
    for (int i = 0; i < 64; ++i) {
        const int32_t want = 1 + (steer[i % 4] * 37 + i * 101) % 8000;
        const int32_t got = z->Read(buffer.data(), want);
        if (got < 0 || got > want) std::abort();
        if (got == 0) break;
        total += got;
        // Decompressing a bomb is bounded by the input: give up past 16 MiB.
        if (total > (16 << 20)) return 0;
    }
    const int32_t at = z->Tell();
    z->Seek(at - steer[1] * 17, File::Seek_Set);
    z->Read(buffer.data(), 100);
    z->Seek(steer[2], File::Seek_Set);
    z->Read(buffer.data(), 5000);
    z->SkipBytes(steer[3]);
    if (steer[0] & 1) {
        z->GetLength();
        z->Seek(-int32_t(steer[1]), File::Seek_End);
        z->BytesAvailable();
    }
    z->Close();
    return 0;
}
