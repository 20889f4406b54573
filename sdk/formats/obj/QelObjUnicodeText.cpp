#include "sdk/formats/obj/QelObjUnicodeText.h"

#include "sdk/core/QelMemory.h"

#include <cstdint>

namespace {

constexpr size_t kChunk = size_t(64) << 10;

// Makes room for need more bytes after length; false without memory.
bool Reserve(char*& text, size_t& capacity, size_t length, size_t need)
{
    if (length + need <= capacity) return true;
    size_t grown = capacity < 4096 ? 4096 : capacity;
    while (grown < length + need) grown *= 2;
    char* moved = static_cast<char*>(QelRealloc(text, grown));
    if (!moved) return false;
    text = moved;
    capacity = grown;
    return true;
}

size_t PutUtf8(char* at, uint32_t code)
{
    if (code < 0x80) {
        at[0] = char(code);
        return 1;
    }
    if (code < 0x800) {
        at[0] = char(0xC0 | (code >> 6));
        at[1] = char(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        at[0] = char(0xE0 | (code >> 12));
        at[1] = char(0x80 | ((code >> 6) & 0x3F));
        at[2] = char(0x80 | (code & 0x3F));
        return 3;
    }
    at[0] = char(0xF0 | (code >> 18));
    at[1] = char(0x80 | ((code >> 12) & 0x3F));
    at[2] = char(0x80 | ((code >> 6) & 0x3F));
    at[3] = char(0x80 | (code & 0x3F));
    return 4;
}

} // namespace

QelObjUnicodeText::~QelObjUnicodeText()
{
    mCopy.Close();
    QelFree(mText);
}

QelFile* QelObjUnicodeText::Open(QelFile& file)
{
    file.Seek(0, 0);
    unsigned char mark[3] = {};
    const size_t got = file.Read(mark, sizeof mark);
    if (got >= 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF))) {
        file.Seek(2, 0);
        size_t length = 0;
        if (!Decode(file, mark[0] == 0xFE, mText, length)) return nullptr;
        if (!mCopy.Open(mText, length)) return nullptr;
        return &mCopy;
    }
    const bool utf8Mark = got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF;
    file.Seek(utf8Mark ? 3 : 0, 0);
    return &file;
}

bool QelObjUnicodeText::Decode(QelFile& file, bool bigEndian, char*& text, size_t& length)
{
    text = nullptr;
    length = 0;
    size_t capacity = 0;
    unsigned char* chunk = static_cast<unsigned char*>(QelMalloc(kChunk));
    if (!chunk) return false;
    uint32_t high = 0; // a high surrogate waiting for its pair
    size_t carried = 0; // an odd byte left from the previous chunk
    bool ok = true;
    for (;;) {
        const size_t got = file.Read(chunk + carried, kChunk - carried);
        const size_t available = carried + got;
        const size_t units = available / 2;
        // Each unit gives at most 3 bytes; a surrogate pair 4 for 2 units, and a lone high one 3.
        if (!Reserve(text, capacity, length, units * 3 + 4)) {
            ok = false;
            break;
        }
        for (size_t i = 0; i < units; ++i) {
            const unsigned char* u = chunk + 2 * i;
            const uint32_t unit = bigEndian ? (uint32_t(u[0]) << 8) | u[1] : (uint32_t(u[1]) << 8) | u[0];
            if (high) {
                if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    length += PutUtf8(text + length, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                    high = 0;
                    continue;
                }
                length += PutUtf8(text + length, 0xFFFD);
                high = 0;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF)
                high = unit;
            else
                length += PutUtf8(text + length, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
        carried = available % 2;
        if (carried) chunk[0] = chunk[available - 1];
        if (got == 0) break;
    }
    if (ok && high) length += PutUtf8(text + length, 0xFFFD);
    QelFree(chunk);
    if (!ok) {
        QelFree(text);
        text = nullptr;
        length = 0;
        return false;
    }
    if (!text) {
        // An empty text still needs a block for the memory file.
        text = static_cast<char*>(QelMalloc(1));
        if (!text) return false;
    }
    return true;
}
