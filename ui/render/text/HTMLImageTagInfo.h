// HTMLImageTagInfo: one IMG tag met by the HTML input, handed back to the caller (the text field
// code), which loads the image. HTMLImageTagInfoArray owns its records; removing records releases
// their descriptors and strings.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/render/text/HTMLImageTagDesc.h"

#include <cstdint>

namespace Vantorium::Render::Text {

struct HTMLImageTagInfo {
    Ptr<HTMLImageTagDesc> Desc;
    String Url;
    String Id;
    uint32_t Width = 0;
    uint32_t Height = 0;
    int32_t VSpace = 0;
    int32_t HSpace = 0;
    uint32_t ParagraphId = 0xFFFFFFFFu;
    uint8_t ImageAlign = 0;
};

class HTMLImageTagInfoArray {
public:
    HTMLImageTagInfoArray() : Records(nullptr, 74) {}
    ~HTMLImageTagInfoArray() { Resize(0); }
    HTMLImageTagInfoArray(const HTMLImageTagInfoArray&) = delete;
    HTMLImageTagInfoArray& operator=(const HTMLImageTagInfoArray&) = delete;

    size_t GetSize() const { return Records.GetSize(); }
    HTMLImageTagInfo& operator[](size_t i) const { return *Records[i]; }
    // New records have the defaults; removed ones are released. False without memory.
    bool Resize(size_t count);
    // Releases count records from index on; the later ones move down.
    void Free(size_t index, size_t count);
    // A new record at the end, or null.
    HTMLImageTagInfo* Add();

private:
    ArrayData<HTMLImageTagInfo*> Records;
};

} // namespace Vantorium::Render::Text
