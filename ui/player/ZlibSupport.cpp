#include "ui/player/ZlibSupport.h"

#include "ui/kernel/ZLibFile.h"

#include <zlib.h>

namespace Vantorium::Wqo {

File* ZlibSupport::CreateZlibFile(File* source)
{
    auto* file = new ZLibFile(source);
    if (file && !file->IsValid()) {
        file->Release();
        return nullptr;
    }
    return file;
}

bool ZlibSupport::InflateExact(const uint8_t* in, uint64_t inSize, uint8_t* out, uint64_t outSize)
{
    if (inSize > 0xFFFFFFFFu || outSize > 0xFFFFFFFFu) return false;
    z_stream stream;
    if (InitInflateStream(&stream, this, out, unsigned(outSize)) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = unsigned(inSize);
    int result = inflate(&stream, Z_FINISH);
    // A stream that ends exactly at the size asked for; one that wants more room is too long.
    const bool ok = result == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    return ok;
}

} // namespace Vantorium::Wqo
