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

bool ZlibSupport::InflateInto(const uint8_t* in, uint64_t inSize, ArrayData<uint8_t>* out, uint64_t outSize)
{
    out->Clear();
    if (inSize > 0xFFFFFFFFu || outSize > 0xFFFFFFFFu) return false;
    z_stream stream;
    if (InitInflateStream(&stream, this, nullptr, 0) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = unsigned(inSize);
    uint64_t have = 0;
    bool ok = false;
    for (;;) {
        uint64_t piece = have > kInflatePiece ? have : kInflatePiece;
        if (piece > outSize - have) piece = outSize - have;
        // Once full, one byte more must not come: the stream has to end there.
        uint8_t probe;
        if (piece != 0) {
            if (!out->Resize(size_t(have + piece))) break;
            stream.next_out = out->GetData() + have;
        } else {
            stream.next_out = &probe;
        }
        const unsigned room = piece != 0 ? unsigned(piece) : 1u;
        stream.avail_out = room;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const uint64_t got = room - stream.avail_out;
        if (piece == 0) {
            ok = result == Z_STREAM_END && got == 0;
            break;
        }
        have += got;
        if (result == Z_STREAM_END) {
            ok = have == outSize;
            break;
        }
        if (result != Z_OK) break;
    }
    inflateEnd(&stream);
    if (!ok) out->Clear();
    return ok;
}

} // namespace Vantorium::Wqo
