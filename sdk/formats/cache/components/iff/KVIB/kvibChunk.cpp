#include "sdk/formats/cache/components/iff/KVIB/kvibChunk.h"

#include "sdk/core/QelMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

enum : uint32_t {
    kBitData = 0x10000,
    kBitTable = 0x20000,
    kBitTopLevel = 0x40000,
    kBitHoldsProp = 0x80000,
    kBitForm = 0x100000,
    kBitCat = 0x200000,
    kBitList = 0x400000,
    kBitProp = 0x800000,
    kBitGroup = 0x1000000,
    kBitWritten = 0x20000000,
    kBitRead = 0x40000000,
    kChunkBits = 0x7FFF0000,
};

constexpr int32_t kGend = kvibTag('G', 'E', 'N', 'D');
constexpr int32_t kPath = kvibTag('P', 'A', 'T', 'H');
constexpr int32_t kIncl = kvibTag('I', 'N', 'C', 'L');
constexpr uint32_t kEndMarker = 0x454F5643; // "EOVC"
constexpr int32_t kFram = kvibTag('F', 'R', 'A', 'M');
constexpr int32_t kGrup = kvibTag('G', 'R', 'U', 'P');
constexpr int32_t kShap = kvibTag('S', 'H', 'A', 'P');
constexpr int kGuessWindow = 4096;

// Frame, group and shape chunks of old writers may carry sizes that do not hold.
bool GuessesSize(int32_t tag) { return tag == kFram || tag == kGrup || tag == kShap; }

template <bool Wide> struct K {
    using S = KvibStreamT<Wide>;
    using Size = typename S::Size;
    using Node = KvibNestNode<Size>;
    static constexpr Size kRequest = std::numeric_limits<Size>::min();
    static constexpr Size kPatched = kRequest + 1;  // size fixed when the chunk ends
    static constexpr Size kMarked = kRequest + 2;   // unseekable: an end marker follows
    static constexpr Size kHeader = Wide ? 16 : 8;
    static constexpr Size kSizeField = Wide ? 8 : 4;
};

int Fail(int code)
{
    kvibSetError(code);
    return code;
}

template <bool Wide> void Init(KvibStreamT<Wide>* s)
{
    if (s->levels.empty()) s->levels.emplace_back();
}

int64_t Align(int64_t value, int64_t mask) { return (value + mask) & ~mask; }

template <typename Size> void PutSize(uint8_t* at, Size value)
{
    for (size_t i = 0; i < sizeof(Size); ++i) at[i] = uint8_t(uint64_t(value) >> (8 * (sizeof(Size) - 1 - i)));
}

template <typename Size> Size GetSize(const uint8_t* at)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(Size); ++i) value = value << 8 | at[i];
    return Size(value);
}

template <bool Wide> void PutHeader(uint8_t* at, int32_t tag, KvibSizeT<Wide> size)
{
    PutSize<int32_t>(at, tag);
    if (Wide) std::memset(at + 4, 0, 4);
    PutSize(at + K<Wide>::kHeader - K<Wide>::kSizeField, size);
}

// Looks a tag up into node; parentAlign is the enclosing level's alignment.
template <bool Wide> int LookUp(KvibNestNode<KvibSizeT<Wide>>& node, int32_t tag, KvibSizeT<Wide> size, KvibSizeT<Wide> parentAlign, bool top)
{
    node.tag = tag;
    node.size = size;
    kvibSetError(0);
    node.flags &= ~kChunkBits;
    node.alignMask = parentAlign;
    const char c[4] = {char(uint32_t(tag) >> 24), char(uint32_t(tag) >> 16), char(uint32_t(tag) >> 8), char(tag)};
    struct Group { const char* stem; char narrow; uint32_t flags; };
    static const Group groups[] = {
        {"FOR", 'M', 0x01160000}, {"CAT", ' ', 0x01260000}, {"LIS", 'T', 0x014E0000}, {"PRO", 'P', 0x01820000}};
    for (const Group& g : groups) {
        if (std::memcmp(c, g.stem, 3) != 0) continue;
        int mask = -1;
        if (c[3] == g.narrow) mask = 1;
        else if (c[3] == '4') mask = 3;
        else if (c[3] == '8') mask = 7;
        else if (c[3] >= '0' && c[3] <= '9') return Fail(kKvibBadGroupWidth);
        if (mask < 0) break;
        if (top && !(g.flags & kBitTopLevel)) return Fail(kKvibTopLevel);
        node.alignMask = std::max<KvibSizeT<Wide>>(parentAlign, KvibSizeT<Wide>(mask));
        node.flags |= g.flags;
        if (size == 0) node.size = K<Wide>::kPatched;
        return 0;
    }
    if (top) return Fail(kKvibTopLevel);
    if (tag == kGend || tag == kPath || tag == kIncl) {
        node.alignMask = 3;
        node.flags |= kBitTable;
        return 0;
    }
    node.flags |= kBitData;
    return 0;
}

template <bool Wide> bool AtTop(const KvibStreamT<Wide>* s) { return s->levels.size() == 1; }

// The enclosing group's level, or null at the top.
template <bool Wide> KvibNestNode<KvibSizeT<Wide>>* Parent(KvibStreamT<Wide>* s)
{
    return s->levels.size() > 1 ? &s->levels[s->levels.size() - 2] : nullptr;
}

template <bool Wide> bool Known(KvibSizeT<Wide> size) { return size >= 0; }

// Bytes left in the enclosing group, or -1 when it has no known end.
template <bool Wide> int64_t GroupLeft(KvibStreamT<Wide>* s)
{
    const auto* parent = Parent(s);
    if (!parent || !Known<Wide>(parent->size)) return -1;
    return int64_t(parent->dataStart) + parent->size - s->position;
}

template <bool Wide> void Push(KvibStreamT<Wide>* s)
{
    auto& parent = s->levels.back();
    if (Known<Wide>(parent.size)) parent.contentsEnd = KvibSizeT<Wide>(int64_t(parent.dataStart) + parent.size);
    KvibNestNode<KvibSizeT<Wide>> child;
    child.alignMask = parent.alignMask;
    child.depth = parent.depth + 1;
    s->levels.push_back(child);
}

template <bool Wide> void Pop(KvibStreamT<Wide>* s)
{
    if (s->levels.size() > 1) {
        s->levels.pop_back();
        return;
    }
    s->levels[0].tag = 0;
    s->levels[0].size = 0;
}

template <bool Wide> void ClearLevel(KvibNestNode<KvibSizeT<Wide>>& node)
{
    node.tag = 0;
    node.size = 0;
    node.flags &= ~kChunkBits;
}

template <bool Wide> bool WriteZeros(KvibStreamT<Wide>* s, int64_t count)
{
    static const uint8_t zeros[16] = {};
    while (count > 0) {
        const auto n = KvibSizeT<Wide>(std::min<int64_t>(count, 16));
        if (kvibWriteT(s, zeros, n) != n) return false;
        count -= n;
    }
    return true;
}

// The size of a frame, group or shape chunk whose header cannot be trusted: the distance to the
// next such tag (at an aligned offset) within the bytes ahead, or all of them. At most 4096 bytes,
// never more than the group or the input holds; they are given back.
template <bool Wide> KvibSizeT<Wide> GuessSize(KvibStreamT<Wide>* s, int64_t room, KvibSizeT<Wide> alignMask)
{
    using Size = KvibSizeT<Wide>;
    room = std::min<int64_t>(room < 0 ? kGuessWindow : room, kGuessWindow);
    if (s->extent >= 0 && !(s->flags & kKvibUnseekable)) room = std::min<int64_t>(room, int64_t(s->extent) - s->position);
    if (room <= 0) return 0;
    uint8_t ahead[kGuessWindow];
    const Size got = kvibReadT(s, ahead, Size(room));
    if (got <= 0) return 0;
    kvibUnreadT(s, ahead, got);
    // A header can only start where the group's alignment puts one.
    const Size step = std::max<Size>(alignMask, 1) + 1;
    for (Size at = 0; at + 4 <= got; at += step)
        if (GuessesSize(GetSize<int32_t>(ahead + at))) return at;
    return got;
}

template <bool Wide> int WriteFailure()
{
    const int error = kvibGetError();
    return Fail(error ? error : kKvibErrorSystem);
}

} // namespace

template <bool Wide> int kvibReadChunkHeaderT(KvibStreamT<Wide>* s, int32_t* tag, KvibSizeT<Wide>* size)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return Fail(kKvibErrorBadName);
    Init(s);
    auto& node = s->levels.back();
    auto report = [&](const KvibNestNode<Size>& n) {
        if (tag) *tag = n.tag;
        if (size) *size = n.size;
        return (n.flags & kBitGroup) ? int(kKvibGroupHeader) : 0;
    };
    if (node.tag != 0) return node.tag == kGend ? int(kKvibChunkEnd) : report(node);
    const bool top = AtTop(s);
    const int64_t left = GroupLeft(s);
    if (left == 0) return kKvibChunkEnd;
    if (left > 0 && left < K<Wide>::kHeader) return Fail(kKvibNoRoomForHeader);
    if (left < 0 && Parent(s) && Known<Wide>(Parent(s)->size)) return Fail(kKvibErrorBadLength);
    uint8_t header[16];
    const Size got = kvibReadT(s, header, K<Wide>::kHeader);
    if (got != K<Wide>::kHeader) {
        if (got > 0) kvibUnreadT(s, header, got);
        return kKvibChunkEnd;
    }
    const int32_t readTag = GetSize<int32_t>(header);
    const Size readSize = GetSize<Size>(header + K<Wide>::kHeader - K<Wide>::kSizeField);
    auto giveBack = [&](int code) {
        kvibUnreadT(s, header, K<Wide>::kHeader);
        return Fail(code);
    };
    int sizeCheck = 0;
    if (readSize < 0) {
        if (readSize > K<Wide>::kRequest + 3) sizeCheck = top ? int(kKvibTopLevel) : int(kKvibErrorBadLength);
    } else {
        // Checked in 64 bits against the group, or against the input when its length is known.
        if (left >= 0 && int64_t(readSize) > left - K<Wide>::kHeader) sizeCheck = kKvibErrorBadLength;
        if (s->extent >= 0 && !(s->flags & kKvibUnseekable) && int64_t(readSize) > int64_t(s->extent) - s->position)
            sizeCheck = kKvibErrorBadLength;
    }
    // A frame, group or shape chunk read inside a group whose size does not hold (or is unknown
    // without an end marker) gets the size the bytes ahead suggest; one that holds is kept.
    Size chunkSize = readSize;
    const bool guess = !top && (s->flags & kKvibRead) && GuessesSize(readTag) &&
                       (sizeCheck != 0 || (readSize < 0 && readSize != K<Wide>::kMarked));
    if (guess) chunkSize = GuessSize<Wide>(s, left < 0 ? -1 : left - K<Wide>::kHeader, Parent(s)->alignMask);
    else if (sizeCheck) return giveBack(sizeCheck);
    KvibNestNode<Size> probe = node;
    if (const int code = LookUp<Wide>(probe, readTag, chunkSize, Parent(s) ? Parent(s)->alignMask : Size(1), top))
        return giveBack(code);
    if ((probe.flags & kBitProp) && !(Parent(s) && (Parent(s)->flags & kBitHoldsProp))) return giveBack(kKvibPropOutsideList);
    if (readTag == kPath || readTag == kIncl) return giveBack(kKvibErrorUnsupported);
    if ((probe.flags & kBitGroup) && Known<Wide>(probe.size) && probe.size < 4) return giveBack(kKvibErrorBadLength);
    probe.flags |= kBitRead;
    probe.dataStart = s->position;
    if (probe.flags & kBitGroup) {
        uint8_t type[4];
        if (kvibReadT(s, type, 4) != 4) return Fail(kKvibChunkShortRead);
        probe.type = GetSize<int32_t>(type);
    }
    if (readTag == kGend) {
        auto* parent = Parent(s);
        if (!parent) return giveBack(kKvibTopLevel);
        const Size distance = Size(s->position - parent->dataStart);
        if (Known<Wide>(parent->size) && parent->size != distance) return giveBack(kKvibGroupSizeMismatch);
        if (parent->size == K<Wide>::kPatched) parent->size = distance;
        node = probe;
        return kKvibChunkEnd;
    }
    node = probe;
    return report(node);
}

template <bool Wide> int kvibFinishChunkT(KvibStreamT<Wide>* s)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return Fail(kKvibErrorBadName);
    Init(s);
    auto& node = s->levels.back();
    if (node.tag == 0 || (node.flags & (kBitGroup | kBitTable))) return 0;
    const Size consumed = Size(s->position - node.dataStart);
    const bool marked = node.size == K<Wide>::kMarked;
    if (marked) node.size = consumed;
    if (node.size < 0) return Fail((s->flags & kKvibUnseekable) ? int(kKvibErrorBadLength) : int(kKvibUnknownSize));
    // Padding follows from the payload's length (as written), not from the position in the file:
    // in the wide flavour a group's 4-byte type leaves its chunks off 8-byte positions.
    int64_t end = int64_t(node.dataStart) + Align(node.size, node.alignMask);
    if (const auto* parent = Parent(s); parent && Known<Wide>(parent->size)) {
        // Padding missing where the group ends is forgiven: the group's size is what holds.
        const int64_t groupEnd = int64_t(parent->dataStart) + parent->size;
        end = std::min(end, std::max(groupEnd, int64_t(node.dataStart) + node.size));
    }
    if (end > s->position) {
        if (const int code = kvibSeekT(s, Size(end), 0)) return Fail(code);
    }
    if (marked) {
        // The chunk's bytes run up to the end marker.
        uint8_t word[16];
        for (;;) {
            if (kvibReadT(s, word, 4) != 4) return Fail(kKvibNoEndMarker);
            if (GetSize<uint32_t>(word) != kEndMarker) continue;
            const Size rest = K<Wide>::kHeader - 4;
            if (kvibReadT(s, word + 4, rest) != rest) return Fail(kKvibNoEndMarker);
            if (GetSize<Size>(word + K<Wide>::kHeader - K<Wide>::kSizeField) == K<Wide>::kRequest) break;
            kvibUnreadT(s, word + 4, rest);
        }
    }
    ClearLevel<Wide>(node);
    return 0;
}

template <bool Wide> int kvibEnterGroupT(KvibStreamT<Wide>* s, int32_t* tag, int32_t* type)
{
    if (!s) return Fail(kKvibErrorBadName);
    Init(s);
    auto& node = s->levels.back();
    if (!(node.tag != 0 && (node.flags & kBitGroup) && (node.flags & kBitRead))) {
        const int result = kvibReadChunkHeaderT(s, nullptr, static_cast<KvibSizeT<Wide>*>(nullptr));
        if (result == 0) return kKvibNotAGroup;
        if (AtTop(s) && result == kKvibChunkNothingRead) {
            kvibSetError(0);
            return kKvibChunkEnd;
        }
        if (result != kKvibGroupHeader) return result;
    }
    const auto& group = s->levels.back();
    if (tag) *tag = group.tag;
    if (type) *type = group.type;
    Push(s);
    return 0;
}

template <bool Wide> int kvibLeaveGroupT(KvibStreamT<Wide>* s)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return Fail(kKvibErrorBadName);
    Init(s);
    auto* group = Parent(s);
    if (!group) return Fail(kKvibNoGroup);
    if (group->flags & kBitWritten) return kvibEndGroupT(s);
    if (!Known<Wide>(group->size)) {
        int result = 0;
        for (;;) {
            result = kvibReadChunkHeaderT(s, nullptr, static_cast<Size*>(nullptr));
            if (result == 0) result = kvibFinishChunkT(s);
            else if (result == kKvibGroupHeader) {
                Push(s);
                result = kvibLeaveGroupT(s);
            }
            if (result != 0) break;
        }
        if (result != kKvibChunkEnd) return result;
        group = Parent(s);
        if (!Known<Wide>(group->size)) {
            uint8_t marker[16];
            const Size got = kvibReadT(s, marker, K<Wide>::kHeader);
            if (got != K<Wide>::kHeader || GetSize<uint32_t>(marker) != kEndMarker) {
                if (got > 0) kvibUnreadT(s, marker, got);
            }
        }
    }
    group = Parent(s);
    if (Known<Wide>(group->size)) {
        const int64_t end = int64_t(group->dataStart) + (Wide ? group->size : Align(group->size, group->alignMask));
        if (end > s->position) {
            if (const int code = kvibSeekT(s, Size(end), 0)) {
                // A last group may stop before its padding.
                if (end - (int64_t(group->dataStart) + group->size) == 0 || s->extent < 0 ||
                    int64_t(group->dataStart) + group->size > s->extent)
                    return Fail(code);
                kvibSetError(0);
            }
        }
    }
    Pop(s);
    ClearLevel<Wide>(s->levels.back());
    return 0;
}

template <bool Wide> int kvibSkipGroupT(KvibStreamT<Wide>* s)
{
    const int result = kvibEnterGroupT(s, nullptr, nullptr);
    return result != 0 ? result : kvibLeaveGroupT(s);
}

template <bool Wide> KvibSizeT<Wide> kvibReadChunkBytesT(KvibStreamT<Wide>* s, void* buffer, KvibSizeT<Wide> length)
{
    using Size = KvibSizeT<Wide>;
    if (!s || length < 0) {
        kvibSetError(kKvibErrorBadLength);
        return 0;
    }
    Init(s);
    const auto& node = s->levels.back();
    if (node.tag == 0) {
        kvibSetError(kKvibNoGroup);
        return 0;
    }
    if (Known<Wide>(node.size)) {
        const Size rest = Size(std::max<int64_t>(0, int64_t(node.dataStart) + node.size - s->position));
        if (length > rest) {
            kvibSetError(kKvibErrorBeyond);
            length = rest;
        }
    }
    if (length == 0) return 0;
    const Size got = kvibReadT(s, buffer, length);
    if (got == 0) kvibSetError(kKvibChunkNothingRead);
    else if (got < length) kvibSetError((s->flags & kKvibUnseekable) ? kKvibChunkShortPipe : kKvibChunkShortRead);
    return got;
}

template <bool Wide> KvibSizeT<Wide> kvibUnreadChunkBytesT(KvibStreamT<Wide>* s, const void* bytes, KvibSizeT<Wide> length)
{
    if (!s || length < 0) {
        kvibSetError(kKvibErrorBadLength);
        return 0;
    }
    Init(s);
    const auto& node = s->levels.back();
    if (node.tag == 0 || int64_t(length) > int64_t(s->position) - node.dataStart) {
        kvibSetError(kKvibErrorBeyond);
        return 0;
    }
    return kvibUnreadT(s, bytes, length);
}

template <bool Wide> const uint8_t* kvibGetChunkDataT(KvibStreamT<Wide>* s, KvibSizeT<Wide> length)
{
    using Size = KvibSizeT<Wide>;
    if (!s || length < 0) {
        kvibSetError(kKvibErrorBadLength);
        return nullptr;
    }
    Init(s);
    const auto& node = s->levels.back();
    if (node.tag != 0 && Known<Wide>(node.size) && int64_t(length) > int64_t(node.dataStart) + node.size - s->position) {
        kvibSetError(kKvibErrorBeyond);
        return nullptr;
    }
    if (s->flags & (kKvibMemory | kKvibMemoryImage)) {
        if (s->size >= 0 && int64_t(length) > int64_t(s->size) - s->position) {
            kvibSetError(kKvibErrorBeyond);
            return nullptr;
        }
        return s->data + s->position;
    }
    if (s->extent >= 0 && !(s->flags & kKvibUnseekable) && int64_t(length) > int64_t(s->extent) - s->position) {
        kvibSetError(kKvibErrorBeyond);
        return nullptr;
    }
    try {
        s->scratch.resize(size_t(length) + 1);
    } catch (const std::bad_alloc&) {
        kvibSetError(kKvibErrorNoMemory);
        return nullptr;
    }
    const Size got = length == 0 ? 0 : kvibReadChunkBytesT(s, s->scratch.data(), length);
    return got == length ? s->scratch.data() : nullptr;
}

template <bool Wide> const uint8_t* kvibReadChunkT(KvibStreamT<Wide>* s, int32_t* tag, KvibSizeT<Wide>* size)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return nullptr;
    Init(s);
    if (!Parent(s)) {
        kvibSetError(kKvibNoGroup);
        return nullptr;
    }
    Size length = 0;
    if (kvibReadChunkHeaderT(s, tag, &length) != 0) return nullptr;
    if (size) *size = length;
    if (length < 0) {
        kvibSetError(kKvibErrorBadLength);
        return nullptr;
    }
    const uint8_t* data = kvibGetChunkDataT(s, length);
    if (!data) return nullptr;
    return kvibFinishChunkT(s) == 0 ? data : nullptr;
}

template <bool Wide> void* kvibReadChunkDataT(KvibStreamT<Wide>* s, int32_t* tag, KvibSizeT<Wide>* size)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return nullptr;
    Init(s);
    if (!Parent(s)) {
        kvibSetError(kKvibNoGroup);
        return nullptr;
    }
    Size length = 0;
    if (kvibReadChunkHeaderT(s, tag, &length) != 0) return nullptr;
    if (size) *size = length;
    if (length < 0) {
        kvibSetError(kKvibErrorBadLength);
        return nullptr;
    }
    void* data = QelMalloc(std::max<size_t>(size_t(length), 1));
    if (!data) {
        kvibSetError(kKvibErrorNoMemory);
        return nullptr;
    }
    if (kvibReadChunkBytesT(s, data, length) != length || kvibFinishChunkT(s) != 0) {
        QelFree(data);
        return nullptr;
    }
    return data;
}

template <bool Wide> KvibSizeT<Wide> kvibWriteChunkBytesT(KvibStreamT<Wide>* s, const void* bytes, KvibSizeT<Wide> length)
{
    using Size = KvibSizeT<Wide>;
    if (!s || length < 0) {
        kvibSetError(kKvibErrorBadLength);
        return 0;
    }
    Init(s);
    const auto& node = s->levels.back();
    if (node.tag == 0 || !(node.flags & kBitWritten)) {
        kvibSetError(kKvibNoGroup);
        return 0;
    }
    if (Known<Wide>(node.size)) {
        const Size rest = Size(std::max<int64_t>(0, int64_t(node.dataStart) + node.size - s->position));
        if (length > rest) {
            kvibSetError(kKvibErrorBeyond);
            length = rest;
        }
    }
    return length == 0 ? 0 : kvibWriteT(s, bytes, length);
}

template <bool Wide> int kvibBeginChunkT(KvibStreamT<Wide>* s, int32_t tag, KvibSizeT<Wide> size)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return Fail(kKvibErrorBadName);
    Init(s);
    auto& node = s->levels.back();
    if (node.tag != 0) return Fail(kKvibChunkOpen);
    KvibNestNode<Size> probe = node;
    const bool top = AtTop(s);
    if (const int code = LookUp<Wide>(probe, tag, 0, Parent(s) ? Parent(s)->alignMask : Size(1), top)) return code;
    if ((probe.flags & kBitProp) && !(Parent(s) && (Parent(s)->flags & kBitHoldsProp))) return Fail(kKvibPropOutsideList);
    if (size < 0) {
        size = (s->flags & kKvibUnseekable) ? K<Wide>::kMarked : K<Wide>::kPatched;
    } else if (const auto* parent = Parent(s)) {
        // Unsigned, so a group of unknown size always has room.
        using U = std::make_unsigned_t<Size>;
        const U room = U(parent->size) - U(s->position - parent->dataStart);
        if (U(size) + U(K<Wide>::kHeader) > room || size > std::numeric_limits<Size>::max() - K<Wide>::kHeader)
            return Fail(kKvibErrorBeyond);
    }
    uint8_t header[16];
    PutHeader<Wide>(header, tag, size);
    if (kvibWriteT(s, header, K<Wide>::kHeader) != K<Wide>::kHeader) return WriteFailure<Wide>();
    probe.tag = tag;
    probe.size = size;
    probe.flags |= kBitWritten;
    probe.dataStart = s->position;
    node = probe;
    return 0;
}

template <bool Wide> int kvibEndChunkT(KvibStreamT<Wide>* s)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return Fail(kKvibErrorBadName);
    Init(s);
    auto& node = s->levels.back();
    if (node.tag == 0) return 0;
    if (node.flags & kBitRead) return kvibFinishChunkT(s);
    const int64_t length = int64_t(s->position) - node.dataStart;
    const bool group = (node.flags & kBitGroup) != 0;
    if (!Known<Wide>(node.size)) {
        int64_t mask = node.alignMask;
        if (!Wide) mask |= 3;
        else if (!group) mask |= 7;
        else mask = 0;
        if (!WriteZeros(s, Align(length, mask) - length)) return WriteFailure<Wide>();
        if (node.size == K<Wide>::kPatched) {
            if (length > std::numeric_limits<Size>::max()) return Fail(kKvibErrorBadLength);
            const Size field = Size(node.dataStart - K<Wide>::kSizeField);
            if (s->flags & kKvibMemory) {
                PutSize(s->data + field, Size(length));
            } else {
                uint8_t bytes[8];
                PutSize(bytes, Size(length));
                const Size back = s->position;
                if (kvibSeekT(s, field, 0) != 0 || kvibWriteT(s, bytes, K<Wide>::kSizeField) != K<Wide>::kSizeField ||
                    kvibSeekT(s, back, 0) != 0)
                    return Fail(kKvibErrorSystem);
            }
        } else if (node.size == K<Wide>::kMarked && !(node.flags & kBitTable)) {
            uint8_t marker[16];
            PutHeader<Wide>(marker, int32_t(kEndMarker), K<Wide>::kRequest);
            if (kvibWriteT(s, marker, K<Wide>::kHeader) != K<Wide>::kHeader) return WriteFailure<Wide>();
        }
    } else {
        if (length != node.size) return Fail(kKvibErrorBadLength);
        if (!WriteZeros(s, Align(length, node.alignMask) - length)) return WriteFailure<Wide>();
    }
    ClearLevel<Wide>(node);
    return 0;
}

template <bool Wide> int kvibWriteChunkT(KvibStreamT<Wide>* s, int32_t tag, KvibSizeT<Wide> length, const void* bytes)
{
    if (length < 0 || (length > 0 && !bytes)) return Fail(kKvibErrorBadLength);
    if (const int code = kvibBeginChunkT(s, tag, length)) return code;
    if (kvibWriteChunkBytesT(s, bytes, length) != length) return WriteFailure<Wide>();
    return kvibEndChunkT(s);
}

template <bool Wide>
int kvibWriteChunkWithPrefixT(KvibStreamT<Wide>* s, int32_t tag, KvibSizeT<Wide> length, const void* bytes, int32_t prefix)
{
    if (length < 0 || length > std::numeric_limits<KvibSizeT<Wide>>::max() - 4 || (length > 0 && !bytes))
        return Fail(kKvibErrorBadLength);
    if (const int code = kvibBeginChunkT(s, tag, length + 4)) return code;
    uint8_t head[4];
    PutSize<int32_t>(head, prefix);
    if (kvibWriteChunkBytesT(s, head, 4) != 4) return WriteFailure<Wide>();
    if (length > 0 && kvibWriteChunkBytesT(s, bytes, length) != length) return WriteFailure<Wide>();
    return kvibEndChunkT(s);
}

template <bool Wide> int kvibBeginGroupT(KvibStreamT<Wide>* s, int32_t tag, int32_t type)
{
    if (!s) return Fail(kKvibErrorBadName);
    if (type < 0) return Fail(kKvibBadGroupType);
    Init(s);
    KvibNestNode<KvibSizeT<Wide>> probe = s->levels.back();
    if (const int code = LookUp<Wide>(probe, tag, 0, Parent(s) ? Parent(s)->alignMask : 1, AtTop(s))) return code;
    if (!(probe.flags & kBitGroup)) return Fail(kKvibErrorBadName);
    if (const int code = kvibBeginChunkT(s, tag, -1)) return code;
    uint8_t bytes[4];
    PutSize<int32_t>(bytes, type);
    if (kvibWriteT(s, bytes, 4) != 4) return WriteFailure<Wide>();
    s->levels.back().type = type;
    Push(s);
    return 0;
}

template <bool Wide> int kvibEndGroupT(KvibStreamT<Wide>* s)
{
    if (!s) return Fail(kKvibErrorBadName);
    Init(s);
    auto* group = Parent(s);
    if (!group) return Fail(kKvibNoGroup);
    if (group->flags & kBitRead) return kvibLeaveGroupT(s);
    // A chunk left open inside would otherwise keep a placeholder size.
    if (s->levels.back().tag != 0) {
        if (const int code = kvibEndChunkT(s)) return code;
    }
    if ((s->flags & kKvibUnseekable) && group->size == K<Wide>::kMarked) {
        uint8_t header[16];
        PutHeader<Wide>(header, kGend, 0);
        if (kvibWriteT(s, header, K<Wide>::kHeader) != K<Wide>::kHeader) return WriteFailure<Wide>();
    }
    Pop(s);
    return kvibEndChunkT(s);
}

template <bool Wide> int kvibEndAllChunksT(KvibStreamT<Wide>* s)
{
    if (!s) return Fail(kKvibErrorBadName);
    Init(s);
    while (s->levels.size() > 1) {
        if (const int code = kvibEndGroupT(s)) return code;
    }
    return kvibEndChunkT(s);
}

template <bool Wide> uint8_t* kvibReserveChunkBufferT(KvibStreamT<Wide>* s, KvibSizeT<Wide> length)
{
    if (!s || length < 0) {
        kvibSetError(kKvibErrorBadLength);
        return nullptr;
    }
    if (s->flags & kKvibMemory) {
        if (!kvibGrowMemoryT(s, int64_t(s->position) + length)) {
            s->chunkRequest = 0;
            return nullptr;
        }
        // The caller's block ends at its size.
        if (!(s->flags & kKvibOwnedMemory) && s->size >= 0 && int64_t(length) > int64_t(s->size) - s->position) {
            kvibSetError(kKvibErrorBeyond);
            s->chunkRequest = 0;
            return nullptr;
        }
        s->chunkRequest = length;
        return s->data + s->position;
    }
    if (!(s->flags & kKvibWrite) || (s->flags & kKvibMemoryImage)) {
        kvibSetError(kKvibErrorBadName);
        return nullptr;
    }
    try {
        if (s->scratch.size() < size_t(length) + 8) s->scratch.resize(size_t(length) + 8);
    } catch (const std::bad_alloc&) {
        kvibSetError(kKvibErrorNoMemory);
        s->chunkRequest = 0;
        return nullptr;
    }
    s->chunkRequest = length;
    return s->scratch.data();
}

template <bool Wide> int kvibCommitChunkBufferT(KvibStreamT<Wide>* s, KvibSizeT<Wide> length)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return Fail(kKvibErrorBadName);
    if (length == 0) length = s->chunkRequest;
    if (length < 0 || int64_t(length) > int64_t(s->chunkRequest)) return Fail(kKvibErrorBadLength);
    if (s->flags & kKvibMemory) {
        s->position += length;
        s->extent = s->position;
        if (s->size >= 0 && s->position > s->size) s->size = s->position;
        return 0;
    }
    const Size written = kvibWriteT(s, s->scratch.data(), length);
    if (written != length) return WriteFailure<Wide>();
    return 0;
}

template <bool Wide> uint8_t* kvibBeginChunkInPlaceT(KvibStreamT<Wide>* s, int32_t tag, KvibSizeT<Wide> size)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return nullptr;
    Init(s);
    if (s->levels.back().tag != 0) {
        kvibSetError(kKvibChunkOpen);
        return nullptr;
    }
    if (size < 0 || size > std::numeric_limits<Size>::max() - 2 * K<Wide>::kHeader) {
        kvibSetError(kKvibErrorBadLength);
        return nullptr;
    }
    KvibNestNode<Size> probe = s->levels.back();
    if (LookUp<Wide>(probe, tag, size, Parent(s) ? Parent(s)->alignMask : Size(1), AtTop(s)) != 0) return nullptr;
    if ((probe.flags & kBitProp) && !(Parent(s) && (Parent(s)->flags & kBitHoldsProp))) {
        kvibSetError(kKvibPropOutsideList);
        return nullptr;
    }
    const int64_t padded = Align(size, probe.alignMask);
    if (const auto* parent = Parent(s)) {
        // A group of unknown size has no room for an in-place chunk.
        if (!Known<Wide>(parent->size) ||
            padded + K<Wide>::kHeader > int64_t(parent->size) - (int64_t(s->position) - parent->dataStart)) {
            kvibSetError(kKvibErrorBeyond);
            return nullptr;
        }
    }
    uint8_t* area = kvibReserveChunkBufferT(s, Size(padded + K<Wide>::kHeader));
    if (!area) return nullptr;
    PutHeader<Wide>(area, tag, size);
    s->inPlaceReserved = Size(padded + K<Wide>::kHeader);
    s->levels.back().alignMask = probe.alignMask;
    return area + K<Wide>::kHeader;
}

template <bool Wide> int kvibCommitChunkInPlaceT(KvibStreamT<Wide>* s, KvibSizeT<Wide> length)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return Fail(kKvibErrorBadName);
    Init(s);
    if (s->inPlaceReserved <= 0) return Fail(kKvibErrorBadLength);
    uint8_t* area = (s->flags & kKvibMemory) ? s->data + s->position : s->scratch.data();
    const Size declared = GetSize<Size>(area + K<Wide>::kHeader - K<Wide>::kSizeField);
    if (length == 0) length = declared;
    if (length < 0) return 0;
    const Size mask = s->levels.back().alignMask;
    const int64_t padded = Align(length, mask);
    if (padded + K<Wide>::kHeader > s->inPlaceReserved) return Fail(kKvibErrorBadLength);
    if (length != declared) PutSize(area + K<Wide>::kHeader - K<Wide>::kSizeField, length);
    std::memset(area + K<Wide>::kHeader + length, 0, size_t(padded - length));
    s->inPlaceReserved = 0;
    return kvibCommitChunkBufferT(s, Size(padded + K<Wide>::kHeader));
}

template <bool Wide> uint8_t* kvibResizeInPlaceT(KvibStreamT<Wide>* s, KvibSizeT<Wide> delta)
{
    using Size = KvibSizeT<Wide>;
    if (!s) return nullptr;
    if (!(s->flags & kKvibMemory)) {
        kvibSetError(kKvibErrorBadName);
        return nullptr;
    }
    Init(s);
    int64_t move = delta;
    if (s->levels.back().tag != 0) {
        const int64_t mask = s->levels.back().alignMask;
        move = move >= 0 ? Align(move, mask) : -Align(-move, mask);
    }
    int64_t extent = std::max<int64_t>(s->extent, s->position);
    // The caller's block does not grow. A block opened with its length reaches its end, so a gap
    // may push bytes past it only when they lie behind every open chunk.
    int64_t used = s->position;
    for (const auto& level : s->levels)
        if (level.tag != 0 && Known<Wide>(level.size))
            used = std::max<int64_t>(used, Align(int64_t(level.dataStart) + level.size, level.alignMask));
    const bool owned = (s->flags & kKvibOwnedMemory) != 0;
    if (owned && move > 0 && !kvibGrowMemoryT(s, std::max(extent, used) + move)) return nullptr;
    if (s->size >= 0 && !owned) {
        if (move > 0 && used + move > s->size) {
            kvibSetError(kKvibErrorBeyond);
            return nullptr;
        }
        extent = std::min<int64_t>(extent, s->size - std::max<int64_t>(move, 0));
        extent = std::max<int64_t>(extent, s->position);
    }
    if (move < 0 && s->position - move > extent) {
        kvibSetError(kKvibErrorBeyond);
        return nullptr;
    }
    uint8_t* at = s->data + s->position;
    if (move > 0) std::memmove(at + move, at, size_t(extent - s->position));
    else if (move < 0) std::memmove(at, at - move, size_t(extent - s->position + move));
    s->extent = Size(extent + move);
    if (owned) s->size = s->extent; // the stream's own block holds what it holds
    for (auto level = s->levels.rbegin(); level != s->levels.rend(); ++level) {
        if (level->tag == 0 || !Known<Wide>(level->size)) continue;
        level->size = Size(level->size + move);
        if (level->contentsEnd) level->contentsEnd = Size(level->contentsEnd + move);
        PutSize(s->data + level->dataStart - K<Wide>::kSizeField, level->size);
    }
    return at;
}

#define KVIB_CHUNK_INSTANTIATE(W)                                                                                   \
    template int kvibReadChunkHeaderT<W>(KvibStreamT<W>*, int32_t*, KvibSizeT<W>*);                                  \
    template int kvibFinishChunkT<W>(KvibStreamT<W>*);                                                               \
    template int kvibEnterGroupT<W>(KvibStreamT<W>*, int32_t*, int32_t*);                                            \
    template int kvibLeaveGroupT<W>(KvibStreamT<W>*);                                                                \
    template int kvibSkipGroupT<W>(KvibStreamT<W>*);                                                                 \
    template void* kvibReadChunkDataT<W>(KvibStreamT<W>*, int32_t*, KvibSizeT<W>*);                                  \
    template const uint8_t* kvibReadChunkT<W>(KvibStreamT<W>*, int32_t*, KvibSizeT<W>*);                             \
    template const uint8_t* kvibGetChunkDataT<W>(KvibStreamT<W>*, KvibSizeT<W>);                                     \
    template KvibSizeT<W> kvibReadChunkBytesT<W>(KvibStreamT<W>*, void*, KvibSizeT<W>);                              \
    template KvibSizeT<W> kvibUnreadChunkBytesT<W>(KvibStreamT<W>*, const void*, KvibSizeT<W>);                      \
    template KvibSizeT<W> kvibWriteChunkBytesT<W>(KvibStreamT<W>*, const void*, KvibSizeT<W>);                       \
    template int kvibBeginChunkT<W>(KvibStreamT<W>*, int32_t, KvibSizeT<W>);                                         \
    template int kvibEndChunkT<W>(KvibStreamT<W>*);                                                                  \
    template int kvibWriteChunkT<W>(KvibStreamT<W>*, int32_t, KvibSizeT<W>, const void*);                            \
    template int kvibWriteChunkWithPrefixT<W>(KvibStreamT<W>*, int32_t, KvibSizeT<W>, const void*, int32_t);         \
    template int kvibBeginGroupT<W>(KvibStreamT<W>*, int32_t, int32_t);                                              \
    template int kvibEndGroupT<W>(KvibStreamT<W>*);                                                                  \
    template int kvibEndAllChunksT<W>(KvibStreamT<W>*);                                                              \
    template uint8_t* kvibBeginChunkInPlaceT<W>(KvibStreamT<W>*, int32_t, KvibSizeT<W>);                             \
    template int kvibCommitChunkInPlaceT<W>(KvibStreamT<W>*, KvibSizeT<W>);                                          \
    template uint8_t* kvibResizeInPlaceT<W>(KvibStreamT<W>*, KvibSizeT<W>);                                          \
    template uint8_t* kvibReserveChunkBufferT<W>(KvibStreamT<W>*, KvibSizeT<W>);                                     \
    template int kvibCommitChunkBufferT<W>(KvibStreamT<W>*, KvibSizeT<W>);

KVIB_CHUNK_INSTANTIATE(false)
KVIB_CHUNK_INSTANTIATE(true)
