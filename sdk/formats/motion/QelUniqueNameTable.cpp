#include "sdk/formats/motion/QelUniqueNameTable.h"

#include <cstdio>
#include <cstring>

namespace {

bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        const unsigned char la = ca >= 'A' && ca <= 'Z' ? ca + 32 : ca;
        const unsigned char lb = cb >= 'A' && cb <= 'Z' ? cb + 32 : cb;
        if (la != lb) return false;
        if (ca == 0) return true;
    }
}

bool EndsWith(const char* text, size_t length, const char* tail)
{
    const size_t n = std::strlen(tail);
    return length >= n && std::memcmp(text + length - n, tail, n) == 0;
}

} // namespace

QelUniqueNameTable::QelUniqueNameTable(int bits, int)
    : mMask(bits > 0 && bits < 16 ? (1 << bits) - 1 : 1)
{
    for (int i = 0; i <= mMask; ++i) mBucketHeads.Add(-1);
}

int QelUniqueNameTable::Hash(const char* text) const
{
    int sum = 0;
    for (; *text; ++text) sum += static_cast<signed char>(*text);
    return sum & mMask;
}

bool QelUniqueNameTable::Contains(const char* text) const
{
    for (int slot = mBucketHeads[Hash(text)]; slot >= 0; slot = mPrevious[slot])
        if (EqualNoCase(TextOf(slot), text)) return true;
    return false;
}

const char* QelUniqueNameTable::Store(const char* text, int64_t key)
{
    const int slot = mKeys.GetCount();
    const int offset = mPool.GetCount();
    const int length = int(std::strlen(text));
    for (int i = 0; i <= length; ++i)
        if (mPool.Add(text[i]) < 0) return nullptr;
    const int bucket = Hash(text);
    if (mKeys.Add(key) < 0 || mOffsets.Add(offset) < 0 || mPrevious.Add(mBucketHeads[bucket]) < 0) return nullptr;
    mBucketHeads[bucket] = slot;
    return TextOf(slot);
}

const char* QelUniqueNameTable::Insert(const char* text, int64_t key)
{
    if (!text || !*text) return nullptr;
    // Room for the longest kept text, a blank and a number.
    char work[kMaxText + 32];
    while (*text == ' ') ++text;
    size_t length = std::strlen(text);
    if (length > kMaxText) length = kMaxText;
    while (length > 0 && text[length - 1] == ' ') --length;
    if (length == 0) {
        std::strcpy(work, "Default");
        length = 7;
    } else {
        std::memcpy(work, text, length);
        work[length] = '\0';
    }
    size_t suffix = length;
    while (suffix > 0 && work[suffix - 1] >= '0' && work[suffix - 1] <= '9') --suffix;
    // The digit after a ".sd", ".mp" or ".mpg" extension belongs to the name.
    if (suffix < length && suffix > 2 &&
        (EndsWith(work, suffix, ".mpg") || EndsWith(work, suffix, ".mp") || EndsWith(work, suffix, ".sd")))
        ++suffix;
    if (!Contains(work)) return Store(work, key);
    long long number = 1;
    if (suffix == length) {
        work[length] = ' ';
        suffix = length + 1;
    } else {
        number = 0;
        for (size_t i = suffix; i < length && number < 100000000000LL; ++i) number = number * 10 + (work[i] - '0');
        ++number;
    }
    for (;; ++number) {
        std::snprintf(work + suffix, sizeof work - suffix, "%lld", number);
        if (!Contains(work)) return Store(work, key);
    }
}

const char* QelUniqueNameTable::TextOfKey(int64_t key) const
{
    for (int i = mKeys.GetCount() - 1; i >= 0; --i)
        if (mKeys[i] == key) return TextOf(i);
    return nullptr;
}
