// WideStringBuffer: the UTF-16 form of a script string handed to the host (a StringW value). It
// keeps the interned string it was made from; the host value's reference is the buffer's count.
#pragma once

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASStringNode.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Vantorium::Wqo {

class alignas(16) WideStringBuffer {
public:
    // Count 1; null without memory.
    static WideStringBuffer* Create(MemoryHeap* heap, ASStringNode* node)
    {
        const uint64_t units = uint64_t(node->Size) + 1; // never more units than bytes
        void* block = (heap ? heap : GlobalHeap)->Alloc(sizeof(WideStringBuffer) + units * sizeof(char16_t));
        if (!block) return nullptr;
        auto* buffer = new (block) WideStringBuffer(node);
        UTF8Util::DecodeString(buffer->GetUnits(), node->pData, intptr_t(node->Size));
        return buffer;
    }
    static WideStringBuffer* FromUnits(uint64_t data)
    {
        return reinterpret_cast<WideStringBuffer*>(uintptr_t(data) - sizeof(WideStringBuffer));
    }

    char16_t* GetUnits() { return reinterpret_cast<char16_t*>(this + 1); }
    ASStringNode* GetNode() const { return pNode; }
    void AddRef() { ++RefCount; }
    void Release()
    {
        if (--RefCount != 0) return;
        pNode->Release();
        this->~WideStringBuffer();
        GlobalHeap->Free(this); // finds the heap that owns the block
    }

private:
    explicit WideStringBuffer(ASStringNode* node) : pNode(node) { pNode->AddRef(); }
    ~WideStringBuffer() = default;

    ASStringNode* pNode;
    int32_t RefCount = 1;
};

} // namespace Vantorium::Wqo
