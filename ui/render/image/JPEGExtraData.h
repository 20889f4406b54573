// JPEG::ExtraData: counted bytes that go with JPEG image data; JPEG::TablesHeader holds a JPEG
// datastream of tables only, which movies store apart from their images' abbreviated streams.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Render::JPEG {

class ExtraData : public RefCountBase<ExtraData, 2> {
public:
    // size bytes from the heap (the global heap when none); GetData is null when they cannot be had.
    ExtraData(MemoryHeap* heap, uint64_t size);
    ~ExtraData() override;

    virtual bool IsTablesHeader() const { return false; }
    uint8_t* GetData() const { return pData; }
    uint64_t GetSize() const { return Size; }

private:
    uint8_t* pData = nullptr;
    uint64_t Size = 0;
};

class TablesHeader : public ExtraData {
public:
    using ExtraData::ExtraData;
    bool IsTablesHeader() const override { return true; }
};

} // namespace Vantorium::Render::JPEG
