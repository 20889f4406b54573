#include "sdk/core/QelStream.h"

char* QelStream::ReadString(char* buffer, int size, bool wordMode)
{
    if (!buffer || size <= 0) return nullptr;
    int stored = 0;
    while (stored < size - 1) {
        unsigned char c = 0;
        if (Read(&c, 1) != 1) {
            if (stored == 0) return nullptr;
            break;
        }
        if (wordMode && (c == ' ' || (c >= 9 && c <= 13))) break;
        buffer[stored++] = char(c);
        if (!wordMode && (c == '\r' || c == '\n')) break;
    }
    buffer[stored] = 0;
    return buffer;
}
