#include "ui/player/ASStringManager.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/String.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASStringNode.h"

#include <cstring>
#include <limits>
#include <new>

namespace Vantorium::Wqo {

namespace {
constexpr uint32_t StringStatId = 2;
}

bool ASStringManager::Slot::operator==(const Key& key) const
{
    return Node->GetHash() == key.Hash && Node->Size == key.FirstSize + key.SecondSize &&
           (key.FirstSize == 0 || std::memcmp(Node->pData, key.First, key.FirstSize) == 0) &&
           (key.SecondSize == 0 || std::memcmp(Node->pData + key.FirstSize, key.Second, key.SecondSize) == 0);
}

uint64_t ASStringManager::SlotHash::operator()(const Slot& slot) const { return slot.Node->GetHash(); }

namespace {

// Texts longer than this take the wide hash below. Names and short texts keep the kernel's hash,
// so the order of every property table stays as it was; long texts are the ones scripts build by
// appending, and the kernel's hash (one byte a step, each step waiting for the last) made every
// append cost more in hashing than in copying.
constexpr size_t LongText = 256;

// Four independent 64-bit lanes over 32-byte blocks, fed piece by piece so that two pieces hash
// as their joined text does. The size is mixed in at the end only: a shared buffer keeps the state
// over its used bytes, and a join goes on from it with the new bytes alone.
class WideHash {
public:

    void Feed(const char* bytes, size_t size)
    {
        if (Held) {
            const size_t take = size < sizeof(Block) - Held ? size : sizeof(Block) - Held;
            std::memcpy(Block + Held, bytes, take);
            Held += take;
            bytes += take;
            size -= take;
            if (Held < sizeof(Block)) return;
            Mix(Block);
            Held = 0;
        }
        for (; size >= sizeof(Block); bytes += sizeof(Block), size -= sizeof(Block)) Mix(bytes);
        if (size) std::memcpy(Block, bytes, size);
        Held = size;
    }

    // The hash of the bytes fed, size of them; the state stays as it was.
    uint32_t Finish(uint64_t size) const
    {
        WideHash last = *this;
        if (last.Held) {
            std::memset(last.Block + last.Held, 0, sizeof(Block) - last.Held);
            last.Mix(last.Block);
        }
        uint64_t h = size;
        for (uint64_t lane : last.Lanes) h = (h ^ lane) * 0xFF51AFD7ED558CCDu, h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53u;
        h ^= h >> 29;
        return uint32_t(h) & ASStringNode::HashMask;
    }

private:
    void Mix(const char* block)
    {
        for (int i = 0; i < 4; ++i) {
            uint64_t word;
            std::memcpy(&word, block + 8 * i, sizeof(word));
            uint64_t lane = (Lanes[i] ^ word) * 0x9FB21C651E98DF25u;
            Lanes[i] = lane ^ (lane >> 31);
        }
    }

    uint64_t Lanes[4]{0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u, 0x27D4EB2F165667C5u};
    char Block[32];
    size_t Held = 0;
};

} // namespace

// The bytes of the long texts made by joins, shared by every text that is a prefix of them. The
// first Used bytes belong to live or freed texts and never change; the bytes past them are free.
struct ASStringBuffer {
    int32_t RefCount; // nodes that read their text here
    uint32_t Used;    // a NUL follows them
    uint32_t Capacity;
    WideHash Hash; // over the used bytes
    char* Text() { return reinterpret_cast<char*>(this + 1); }
};

uint32_t ASStringManager::HashText(const char* bytes, size_t size)
{
    return HashText(bytes, size, nullptr, 0);
}

uint32_t ASStringManager::HashText(const char* first, size_t firstSize, const char* second, size_t secondSize)
{
    if (firstSize + secondSize > LongText) {
        WideHash hash;
        if (firstSize) hash.Feed(first, firstSize);
        if (secondSize) hash.Feed(second, secondSize);
        return hash.Finish(firstSize + secondSize);
    }
    // The kernel's hash walks the text from its end, so the second piece goes first and its full
    // state seeds the first piece: the result is the hash of the joined text.
    const uint64_t tail = secondSize ? String::HashNoCase(second, secondSize, 5381) : 5381;
    return uint32_t(String::HashNoCase(first, firstSize, tail)) & ASStringNode::HashMask;
}

ASStringManager::ASStringManager(MemoryHeap* heap)
    : pHeap(heap ? heap : GlobalHeap), Nodes(heap ? heap : GlobalHeap, StringStatId)
{
    pEmpty = MakeBuiltin();
    pNull = MakeBuiltin();
}

ASStringManager::~ASStringManager()
{
    // Collect first: freeing while the set walks itself would be unsafe.
    size_t count = Nodes.GetSize();
    if (count) {
        const AllocLabel label(StringStatId);
        auto** list = static_cast<ASStringNode**>(GlobalHeap->Alloc(count * sizeof(ASStringNode*), &label));
        if (list) {
            size_t n = 0;
            Nodes.ForEach([&](const Slot& slot) { list[n++] = slot.Node; });
            Nodes.Clear();
            for (size_t i = 0; i < n; ++i) FreeNode(list[i]);
            GlobalHeap->Free(list);
        }
    }
    Nodes.Clear();
    if (GlobalHeap) {
        GlobalHeap->Free(pEmpty);
        GlobalHeap->Free(pNull);
    }
}

ASStringNode* ASStringManager::MakeBuiltin()
{
    const AllocLabel label(StringStatId);
    void* block = pHeap ? pHeap->Alloc(sizeof(ASStringNode) + 1, &label) : nullptr;
    if (!block) return nullptr;
    auto* node = static_cast<ASStringNode*>(block);
    char* text = reinterpret_cast<char*>(node + 1);
    text[0] = 0;
    *node = ASStringNode{text, this, nullptr, 1,
                         HashText(text, 0) | ASStringNode::Flag_Builtin | ASStringNode::Flag_Ascii |
                             ASStringNode::Flag_LengthKnown,
                         0, 0, nullptr, nullptr};
    return node;
}

ASStringNode* ASStringManager::CreateStringNode(const char* text)
{
    return CreateStringNode(text, text ? std::strlen(text) : 0);
}

ASStringNode* ASStringManager::CreateStringNode(const char* bytes, size_t size)
{
    return Intern(bytes, size, false);
}

ASStringNode* ASStringManager::CreateStringNode(const char* first, size_t firstSize, const char* second,
                                               size_t secondSize)
{
    return Intern(first, firstSize, second, secondSize, false);
}

ASStringNode* ASStringManager::CreateStringNode(const char16_t* units, size_t count)
{
    if (!units || count == 0) return Intern(nullptr, 0, false);
    if (count > (size_t(1) << 30) || count > MaxSize) return Refuse();
    const intptr_t size = UTF8Util::GetEncodeStringSize(units, intptr_t(count));
    const AllocLabel label(StringStatId);
    auto* text = static_cast<char*>(GlobalHeap->Alloc(uint64_t(size) + 1, &label));
    if (!text) return Refuse();
    UTF8Util::EncodeString(text, units, intptr_t(count));
    ASStringNode* node = Intern(text, size_t(size), false);
    GlobalHeap->Free(text);
    return node;
}

ASStringNode* ASStringManager::CreateConstStringNode(const char* text)
{
    return Intern(text, text ? std::strlen(text) : 0, true);
}

ASStringNode* ASStringManager::Intern(const char* bytes, size_t size, bool constText)
{
    return Intern(bytes, size, nullptr, 0, constText);
}

ASStringNode* ASStringManager::Intern(const char* first, size_t firstSize, const char* second, size_t secondSize,
                                      bool constText, uint32_t flags)
{
    if (firstSize == 0 && secondSize == 0) {
        if (pEmpty) pEmpty->AddRef();
        return pEmpty;
    }
    // Checked before any byte is read, and without overflowing the sum.
    if (firstSize > MaxSize || secondSize > MaxSize - firstSize) return Refuse();
    const size_t size = firstSize + secondSize;
    const Key key{first, firstSize, second, secondSize, HashText(first, firstSize, second, secondSize)};
    if (Slot* found = Nodes.Find(key)) {
        found->Node->AddRef();
        return found->Node;
    }
    const AllocLabel label(StringStatId);
    const uint64_t blockSize = sizeof(ASStringNode) + (constText ? 0 : uint64_t(size) + 1);
    void* block = pHeap ? pHeap->Alloc(blockSize, &label) : nullptr;
    if (!block) return Refuse();
    auto* node = static_cast<ASStringNode*>(block);
    const char* data = first;
    if (!constText) {
        char* copy = reinterpret_cast<char*>(node + 1);
        if (firstSize) std::memcpy(copy, first, firstSize);
        if (secondSize) std::memcpy(copy + firstSize, second, secondSize);
        copy[size] = 0;
        data = copy;
    }
    *node = ASStringNode{data,           this, nullptr, 1, key.Hash | flags | (constText ? ASStringNode::Flag_ConstText : 0u),
                         uint32_t(size), 0,    nullptr, nullptr};
    if (!Nodes.Add(Slot{node})) {
        GlobalHeap->Free(node);
        return Refuse();
    }
    return node;
}

ASStringNode* ASStringManager::CreatePendingNode(const char* first, size_t firstSize, const char* second,
                                                size_t secondSize, size_t capacity)
{
    if (firstSize > MaxSize || secondSize > MaxSize - firstSize) return Refuse();
    const size_t size = firstSize + secondSize;
    if (capacity < size) capacity = size;
    if (capacity > MaxSize) capacity = MaxSize;
    const AllocLabel label(StringStatId);
    void* block = pHeap ? pHeap->Alloc(sizeof(ASStringNode) + uint64_t(capacity) + 1, &label) : nullptr;
    if (!block) return Refuse();
    auto* node = static_cast<ASStringNode*>(block);
    char* copy = reinterpret_cast<char*>(node + 1);
    if (firstSize) std::memcpy(copy, first, firstSize);
    if (secondSize) std::memcpy(copy + firstSize, second, secondSize);
    copy[size] = 0;
    *node = ASStringNode{copy,    this, nullptr, 1, ASStringNode::Flag_Pending, uint32_t(size), uint32_t(capacity),
                         nullptr, nullptr};
    return node;
}

ASStringNode* ASStringManager::GrowPending(ASStringNode* node, size_t capacity)
{
    if (capacity > MaxSize) capacity = MaxSize;
    if (capacity < node->Size) return nullptr;
    // The heap hears of the growth first, while it may still free memory.
    const uint64_t bytes = sizeof(ASStringNode) + uint64_t(capacity) + 1;
    if (!GlobalHeap->PrepareGrowth(node, bytes)) return nullptr;
    auto* moved = static_cast<ASStringNode*>(GlobalHeap->Realloc(node, bytes));
    if (!moved) return nullptr;
    moved->pData = reinterpret_cast<char*>(moved + 1);
    moved->Length = uint32_t(capacity);
    return moved;
}

bool ASStringManager::InternPending(ASStringNode*& node)
{
    const Key key{node->pData, node->Size, nullptr, 0, HashText(node->pData, node->Size)};
    if (Slot* found = Nodes.Find(key)) {
        found->Node->AddRef();
        FreePending(node);
        node = found->Node;
        return true;
    }
    // Room left by doubling goes back once the text is final; a heap that cannot shrink keeps it.
    const size_t spare = size_t(node->Length) - node->Size;
    if (spare > 64 && spare > node->Size / 8)
        if (ASStringNode* shrunk = GrowPending(node, node->Size)) node = shrunk;
    const uint32_t capacity = node->Length;
    node->Flags = key.Hash | ASStringNode::Flag_Joined;
    node->Length = 0;
    if (Nodes.Add(Slot{node})) return true;
    node->Flags = ASStringNode::Flag_Pending;
    node->Length = capacity;
    return false;
}

void ASStringManager::FreePending(ASStringNode* node) { GlobalHeap->Free(node); }

ASStringNode* ASStringManager::CreateJoinedNode(ASStringNode* left, const char* bytes, size_t size)
{
    if (left->Size > MaxSize || size > MaxSize - left->Size) return Refuse();
    const size_t total = left->Size + size;
    ASStringBuffer* buffer = left->pBuffer;
    if (total <= LongText || (!buffer && !(left->Flags & ASStringNode::Flag_Joined)))
        return Intern(left->pData, left->Size, bytes, size, false, ASStringNode::Flag_Joined);
    if (buffer && buffer->Used == left->Size && total <= buffer->Capacity) return ExtendBuffer(buffer, bytes, size);
    // Doubling keeps the copies linear in the final size; near the heap's end exact room still fits.
    const size_t capacity = total < MaxSize / 2 ? total * 2 : MaxSize;
    ASStringBuffer* fresh = NewBuffer(left->pData, left->Size, capacity);
    if (!fresh) return Intern(left->pData, left->Size, bytes, size, false, ASStringNode::Flag_Joined);
    ASStringNode* node = ExtendBuffer(fresh, bytes, size);
    if (fresh->RefCount == 0) GlobalHeap->Free(fresh); // the text was interned already, or no memory
    return node;
}

ASStringBuffer* ASStringManager::NewBuffer(const char* bytes, size_t size, size_t capacity)
{
    const AllocLabel label(StringStatId);
    void* block = pHeap ? pHeap->Alloc(sizeof(ASStringBuffer) + uint64_t(capacity) + 1, &label) : nullptr;
    if (!block) return nullptr;
    auto* buffer = new (block) ASStringBuffer{0, uint32_t(size), uint32_t(capacity), {}};
    char* text = buffer->Text();
    std::memcpy(text, bytes, size);
    text[size] = 0;
    buffer->Hash.Feed(text, size);
    return buffer;
}

ASStringNode* ASStringManager::ExtendBuffer(ASStringBuffer* buffer, const char* bytes, size_t size)
{
    const uint32_t used = buffer->Used;
    const size_t total = size_t(used) + size;
    char* text = buffer->Text();
    // The range is never past the used bytes (no text reads there), so it survives the copy.
    std::memcpy(text + used, bytes, size);
    WideHash hash = buffer->Hash;
    hash.Feed(text + used, size);
    const Key key{text, total, nullptr, 0, hash.Finish(total)};
    if (Slot* found = Nodes.Find(key)) {
        text[used] = 0;
        found->Node->AddRef();
        return found->Node;
    }
    const AllocLabel label(StringStatId);
    auto* node = static_cast<ASStringNode*>(pHeap ? pHeap->Alloc(sizeof(ASStringNode), &label) : nullptr);
    if (!node) {
        text[used] = 0;
        return Refuse();
    }
    *node = ASStringNode{text,           this, nullptr, 1, key.Hash | ASStringNode::Flag_Joined,
                         uint32_t(total), 0,    nullptr, buffer};
    if (!Nodes.Add(Slot{node})) {
        GlobalHeap->Free(node);
        text[used] = 0;
        return Refuse();
    }
    text[total] = 0;
    buffer->Used = uint32_t(total);
    buffer->Hash = hash;
    ++buffer->RefCount;
    return node;
}

void ASStringManager::Detach(ASStringNode* node)
{
    ASStringBuffer* own = NewBuffer(node->pData, node->Size, node->Size);
    if (!own) return;
    own->RefCount = 1;
    ReleaseBuffer(node->pBuffer);
    node->pBuffer = own;
    node->pData = own->Text();
}

void ASStringManager::ReleaseBuffer(ASStringBuffer* buffer)
{
    if (--buffer->RefCount == 0) GlobalHeap->Free(buffer);
}

const char* ASStringNode::SharedCStr()
{
    // A C string handed out must keep its end: joins stop extending the buffer past it.
    if (pBuffer->Used == Size)
        pBuffer->Capacity = Size;
    else
        pManager->Detach(this);
    return pData;
}

void ASStringManager::FreeNode(ASStringNode* node)
{
    if (node->pCharIndex) GlobalHeap->Free(node->pCharIndex);
    if (node->pBuffer) ReleaseBuffer(node->pBuffer);
    if (LastPosition.Node == node) LastPosition = {nullptr, 0, 0};
    GlobalHeap->Free(node);
}

uint32_t* ASStringManager::AllocCharIndex(size_t entries)
{
    const AllocLabel label(StringStatId);
    return pHeap ? static_cast<uint32_t*>(pHeap->Alloc(entries * sizeof(uint32_t), &label)) : nullptr;
}

void ASStringManager::Forget(ASStringNode* node)
{
    Nodes.Remove(Slot{node});
    ASStringNode* lower = node->pLower;
    FreeNode(node);
    if (lower && lower != node) lower->Release();
}

} // namespace Vantorium::Wqo
