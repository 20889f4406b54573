#include "ui/player/StringHolder.h"

#include "ui/kernel/MemoryHeap.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Vantorium::Wqo {

namespace {
constexpr size_t kMinBlockChars = 1024;
}

StringHolder::StringHolder(MemoryHeap* heap) : pHeap(heap ? heap : GlobalHeap) {}

StringHolder::~StringHolder() { Clear(); }

const char16_t* StringHolder::HoldWide(const char16_t* text, size_t length)
{
    if (!text && length) return nullptr;
    const size_t need = length + 1;
    if (need == 0 || need > (SIZE_MAX - sizeof(Block)) / sizeof(char16_t)) return nullptr;
    if (!pBuffer || pBuffer->Size - pBuffer->Used < need) {
        // Texts already handed out must not move: a new block is chained in front.
        const size_t chars = std::max(need, kMinBlockChars);
        const size_t bytes = sizeof(Block) + chars * sizeof(char16_t);
        void* memory = pHeap->Alloc(bytes, alignof(Block), nullptr);
        if (!memory) return nullptr;
        pBuffer = new (memory) Block{pBuffer, 0, chars};
        BufferBytes += bytes;
    }
    char16_t* out = reinterpret_cast<char16_t*>(pBuffer + 1) + pBuffer->Used;
    if (length) std::memcpy(out, text, length * sizeof(char16_t));
    out[length] = 0;
    pBuffer->Used += need;
    ++Count;
    return out;
}

const char* StringHolder::Hold(const ASString& text)
{
    if (!Strings.PushBack(text.GetNode())) return nullptr;
    text.GetNode()->AddRef();
    ++Count;
    return text.ToCStr();
}

void StringHolder::Clear()
{
    while (pBuffer) {
        Block* next = pBuffer->pNext;
        pHeap->Free(pBuffer);
        pBuffer = next;
    }
    BufferBytes = 0;
    for (size_t i = 0; i < Strings.GetSize(); ++i) Strings[i]->Release();
    Strings.Clear();
    Count = 0;
}

} // namespace Vantorium::Wqo
