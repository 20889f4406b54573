#include "sdk/formats/cache/components/iff/KVIB/qzIffVisitor.h"

#include "sdk/core/QelMemory.h"

int qzIffVisitor::SetKind(int value)
{
    // An unknown kind used to end the process; the caller gets a refusal instead.
    if (value < 1 || value > 4) return -1;
    kind = value;
    return value - 1;
}

int qzIffVisitor::DispatchBeginGroup(uint32_t tag, uint64_t value)
{
    switch (kind) {
    case 1: return BeginGroup1(tag, value);
    case 2: return BeginGroup2(tag, value);
    case 3: return BeginGroup3(tag, value);
    case 4: return BeginGroup4(tag, value);
    default: return 0;
    }
}

int qzIffVisitor::DispatchBeginOtherGroup(uint32_t tag, uint64_t value)
{
    switch (kind) {
    case 1: return BeginOtherGroup1(tag, value);
    case 2: return BeginOtherGroup2(tag, value);
    case 3: return BeginOtherGroup3(tag, value);
    case 4: return BeginOtherGroup4(tag, value);
    default: return 0;
    }
}

int qzIffVisitor::DispatchChunk(uint32_t tag, uint64_t value)
{
    switch (kind) {
    case 1: return Chunk1(tag, value);
    case 2: return Chunk2(tag, value);
    case 3: return Chunk3(tag, value);
    case 4: return Chunk4(tag, value);
    default: return 0;
    }
}

std::mutex qzIffBuffer::sLock;
bool qzIffBuffer::sBuffering = false;
std::vector<std::unique_ptr<qzIffBuffer::Item>> qzIffBuffer::sItems;
uint64_t qzIffBuffer::sTotal = 0;

bool qzIffBuffer::Buffering()
{
    std::lock_guard<std::mutex> hold(sLock);
    return sBuffering;
}

void qzIffBuffer::SetBuffering(bool on)
{
    std::lock_guard<std::mutex> hold(sLock);
    sBuffering = on;
}

qzIffBuffer::Item* qzIffBuffer::ItemAt(int index)
{
    std::lock_guard<std::mutex> hold(sLock);
    if (index < 0 || size_t(index) > sItems.size()) return nullptr;
    if (size_t(index) == sItems.size()) {
        auto item = std::make_unique<Item>();
        item->block = static_cast<uint8_t*>(QelMalloc(1024));
        if (!item->block) return nullptr;
        item->capacity = 1024;
        sItems.push_back(std::move(item));
    }
    return sItems[size_t(index)].get();
}

int qzIffBuffer::ItemCount()
{
    std::lock_guard<std::mutex> hold(sLock);
    return int(sItems.size());
}

uint64_t qzIffBuffer::Total()
{
    std::lock_guard<std::mutex> hold(sLock);
    return sTotal;
}

void qzIffBuffer::FreeAll()
{
    std::lock_guard<std::mutex> hold(sLock);
    for (size_t i = sItems.size(); i-- > 0;) QelFree(sItems[i]->block);
    std::vector<std::unique_ptr<Item>>().swap(sItems);
    sTotal = 0;
}

const uint8_t* qzIffReadByte(const uint8_t* cursor, int64_t& remaining, uint8_t& value)
{
    if (!cursor || remaining < 1) return nullptr;
    value = cursor[0];
    remaining -= 1;
    return cursor + 1;
}

const uint8_t* qzIffReadBool(const uint8_t* cursor, int64_t& remaining, bool& value)
{
    uint8_t byte = 0;
    const uint8_t* next = qzIffReadByte(cursor, remaining, byte);
    if (next) value = byte == 1;
    return next;
}

const uint8_t* qzIffReadInt32(const uint8_t* cursor, int64_t& remaining, int32_t& value)
{
    if (!cursor || remaining < 4) return nullptr;
    value = int32_t(uint32_t(cursor[0]) << 24 | uint32_t(cursor[1]) << 16 | uint32_t(cursor[2]) << 8 | cursor[3]);
    remaining -= 4;
    return cursor + 4;
}
