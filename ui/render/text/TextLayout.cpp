#include "ui/render/text/TextLayout.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/Image.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/TextLayoutWriter.h"

#include <cstring>

namespace Vantorium::Render {

TextLayout* TextLayout::Create(const Text::TextLayoutWriter& writer, MemoryHeap* heap)
{
    TextLayout* layout = heap ? new (heap) TextLayout : new TextLayout;
    if (!layout) return nullptr;
    layout->Params = writer.Params;
    layout->Bounds = writer.Bounds;
    layout->ClipBox = writer.ClipBox;

    const uint64_t stream = writer.GetStream().Size();
    const uint64_t a = (stream + 7) & ~uint64_t(7);
    const uint64_t fonts = writer.GetFonts().Size(), images = writer.GetImages().Size(),
                   handles = writer.GetFontHandles().Size();
    const uint64_t size = a + 8 * (fonts + images + handles);
    if (size) {
        const AllocLabel label(74);
        layout->pStorage = static_cast<uint8_t*>(GlobalHeap->AllocInOwnerHeap(layout, size, &label));
        if (!layout->pStorage) {
            layout->Release();
            return nullptr;
        }
    }
    layout->StorageSize = size;
    if (stream) std::memcpy(layout->pStorage, writer.GetStream().Data(), stream);
    layout->StreamLength = stream;

    uint8_t* at = layout->pStorage + a;
    auto place = [&at](auto** list, uint64_t count, const auto* from) {
        if (!count) return;
        *list = reinterpret_cast<std::remove_pointer_t<decltype(list)>>(at);
        std::memcpy(at, from, count * 8);
        at += count * 8;
    };
    place(&layout->pFonts, fonts, writer.GetFonts().Data());
    place(&layout->pImages, images, writer.GetImages().Data());
    place(&layout->pFontHandles, handles, writer.GetFontHandles().Data());
    layout->FontCount = fonts;
    layout->ImageCount = images;
    layout->FontHandleCount = handles;
    for (uint64_t i = 0; i < fonts; ++i) layout->pFonts[i]->AddRef();
    for (uint64_t i = 0; i < handles; ++i) layout->pFontHandles[i]->AddRef();
    for (uint64_t i = 0; i < images; ++i) layout->pImages[i]->AddRef();
    return layout;
}

TextLayout::~TextLayout()
{
    for (uint64_t i = 0; i < FontCount; ++i) pFonts[i]->Release();
    for (uint64_t i = 0; i < ImageCount; ++i) pImages[i]->Release();
    for (uint64_t i = 0; i < FontHandleCount; ++i) pFontHandles[i]->Release();
    if (pStorage) GlobalHeap->Free(pStorage);
}

uint64_t TextLayout::ReadRecord(uint64_t offset, LayoutRecord* out) const
{
    if (offset >= StreamLength) return 0;
    const uint8_t kind = pStorage[offset];
    // The writer only writes whole records of known kinds; anything else ends the stream.
    if (kind >= sizeof LayoutRecordSize || LayoutRecordSize[kind] > StreamLength - offset) return 0;
    std::memcpy(out->Bytes, pStorage + offset, LayoutRecordSize[kind]);
    return offset + LayoutRecordSize[kind];
}

} // namespace Vantorium::Render
