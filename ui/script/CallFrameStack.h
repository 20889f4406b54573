// CallFrameStack: the VM's call frames in chunks of 64 records (statistics id 329); frame n lives in
// chunk n / 64 at n mod 64. The chunk table grows by 64 entries when full; chunks stay allocated
// once made, so calls in steady state allocate nothing. The top frame's address is kept, since
// every call, return and resume asks for it.
#pragma once

#include "ui/script/CallFrame.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class CallFrameStack {
public:
    static constexpr size_t FramesPerChunk = 64;
    static constexpr size_t TableGrowth = 64;

    explicit CallFrameStack(MemoryHeap* heap);
    ~CallFrameStack() { Clear(); }
    CallFrameStack(const CallFrameStack&) = delete;
    CallFrameStack& operator=(const CallFrameStack&) = delete;

    // A new frame on top, made from the arguments (none: the default state); null when memory
    // runs out.
    template <class... Args>
    CallFrame* Push(Args&&... args)
    {
        if (FrameCount == ChunkCount * FramesPerChunk && !AddChunk(ChunkCount)) return nullptr;
        return PushInRoom(static_cast<Args&&>(args)...);
    }
    // Push once HasRoom said yes.
    template <class... Args>
    CallFrame* PushInRoom(Args&&... args)
    {
        CallFrame* frame = FrameCount % FramesPerChunk ? pTop + 1 : &At(FrameCount);
        new (frame) CallFrame(static_cast<Args&&>(args)...);
        ++FrameCount;
        pTop = frame;
        return frame;
    }
    // Whether Push needs no new chunk (and so cannot fail).
    bool HasRoom() const { return FrameCount < ChunkCount * FramesPerChunk; }
    // Destroys the top frame.
    void Pop()
    {
        if (FrameCount == 0) return;
        // Only Destroy runs: it releases what the record holds, and the next push makes a new
        // frame in the record.
        pTop->Destroy();
        --FrameCount;
        pTop = FrameCount % FramesPerChunk ? pTop - 1 : FrameCount ? &At(FrameCount - 1) : nullptr;
    }
    // Destroys every frame from the top down, frees the chunks and the table.
    void Clear();
    // Allocates the chunk of that index, growing the table when needed; false when memory runs out.
    bool AddChunk(size_t index);

    size_t GetFrameCount() const { return FrameCount; }
    size_t GetChunkCount() const { return ChunkCount; }
    size_t GetTableCapacity() const { return TableCapacity; }
    CallFrame* GetTop() const { return pTop; }
    CallFrame& At(size_t n) const { return pChunks[n / FramesPerChunk][n % FramesPerChunk]; }

private:
    MemoryHeap* pHeap;
    size_t FrameCount = 0;
    size_t ChunkCount = 0;
    size_t TableCapacity = 0;
    CallFrame** pChunks = nullptr;
    CallFrame* pTop = nullptr;
};

} // namespace Vantorium::Wqo
