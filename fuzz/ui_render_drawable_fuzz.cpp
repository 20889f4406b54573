// Bytes -> a sequence of drawable-image operations on the CPU. Byte 0 gives the sizes and
// transparency of three small images (the third one wrapping a raw image it copies on first
// write); every operation then takes an opcode byte, an image byte and as many parameter words as
// it needs (rectangles, points, seeds, counts, channels, colours, tables), 32 bits each, hostile
// values included. Captures and flushes are operations too, so commands run both at once and from
// the queue. Bit 4 of byte 0 runs the GPU-capable commands through a recording HAL (targets,
// temporary targets, passes and their matrices) instead of the CPU. Nothing may read or write
// outside an image, hang or leak, every read-back must stay within the image, and the HAL's frame
// and scene brackets must be closed again.
#include "UiKernelFuzz.h"

#include "tests/ui/render/image/DrawableTestSupport.h"

#include "ui/render/image/DICommandQueue.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"
#include "ui/render/image/RawImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using namespace Vantorium;
using namespace Vantorium::Render;

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : pData(data), Size(size) {}
    bool Empty() const { return At >= Size; }
    uint8_t Byte() { return At < Size ? pData[At++] : 0; }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    int32_t Int() { return int32_t(Word()); }
    // Small values most of the time, so that rectangles meet the images.
    int32_t Coord()
    {
        const uint8_t b = Byte();
        return b & 0x80 ? Int() : int32_t(b & 0x1F) - 8;
    }
    DIRect Rect() { return DIRect{Coord(), Coord(), Coord(), Coord()}; }
    DIPoint Point() { return DIPoint{Coord(), Coord()}; }

private:
    const uint8_t* pData;
    size_t Size;
    size_t At = 0;
};

class Reader : public DIPixelReader {
public:
    Reader(Bytes& b, uint32_t n) : In(b), Total(n) {}
    uint64_t GetTotal() const override { return Total; }
    uint32_t ReadNext() override { return In.Word(); }
    Bytes& In;
    uint32_t Total;
};

class Writer : public DIPixelWriter {
public:
    void Write(uint32_t) override { ++Count; }
    uint64_t Count = 0;
};

void Run(Bytes& in, DrawableImage* const* images, DrawableImageContext* context)
{
    for (int op = 0; op < 48 && !in.Empty(); ++op) {
        const uint8_t code = in.Byte();
        DrawableImage* d = images[in.Byte() % 3];
        Image* s = images[in.Byte() % 3];
        switch (code % 26) {
        case 0: d->SubmitFillRect(in.Rect(), in.Word()); break;
        case 1: d->SubmitCopyPixels(s, in.Rect(), in.Point(), nullptr, nullptr, in.Byte() & 1); break;
        case 2: {
            DrawableImage* alpha = images[in.Byte() % 3];
            const DIPoint ap = in.Point();
            d->SubmitCopyPixels(s, in.Rect(), in.Point(), alpha, &ap, in.Byte() & 1);
            break;
        }
        case 3: d->SubmitCopyChannel(s, in.Rect(), in.Point(), in.Word() & 0x1F, in.Word() & 0x1F); break;
        case 4: {
            Cxform cx;
            for (float& m : cx.Mul) m = float(in.Int()) / 65536.0f;
            for (float& a : cx.Add) a = float(in.Int()) / 65536.0f;
            d->SubmitColorTransform(in.Rect(), cx);
            break;
        }
        case 5: d->SubmitMerge(s, in.Rect(), in.Point(), in.Word(), in.Word(), in.Word(), in.Word()); break;
        case 6: {
            static uint32_t tables[4][256];
            for (auto& t : tables)
                for (uint32_t i = 0; i < 256; ++i) t[i] = i * 0x01010101u ^ uint32_t(in.Byte());
            const uint8_t given = in.Byte();
            const uint32_t* chosen[4];
            for (int k = 0; k < 4; ++k) chosen[k] = given & (1 << k) ? tables[k] : nullptr;
            d->SubmitPaletteMap(s, in.Rect(), in.Point(), chosen);
            break;
        }
        case 7: d->SubmitScroll(in.Coord(), in.Coord()); break;
        case 8:
            d->SubmitThreshold(s, in.Rect(), in.Point(), in.Byte() % 8, in.Word(), in.Word(), in.Word(), in.Byte() & 1);
            break;
        case 9: d->SubmitCompare(s, images[in.Byte() % 3]); break;
        case 10: d->SubmitFloodFill(in.Point(), in.Word()); break;
        case 11: {
            DIRect r;
            d->SubmitGetColorBoundsRect(&r, in.Word(), in.Word(), in.Byte() & 1);
            if (r.x1 < 0 || r.y1 < 0 || r.x2 > int32_t(d->Width) || r.y2 > int32_t(d->Height)) std::abort();
            break;
        }
        case 12: d->SubmitGetPixel32(in.Coord(), in.Coord()); break;
        case 13: {
            Writer w;
            const DIRect r = in.Rect();
            const int64_t cols = std::max<int64_t>(int64_t(r.x2) - r.x1, 0), rows = std::max<int64_t>(int64_t(r.y2) - r.y1, 0);
            if (d->SubmitGetPixels(&w, r) && w.Count != uint64_t(cols * rows)) std::abort();
            break;
        }
        case 14: {
            uint32_t counts[1024];
            const DIRect r = in.Rect();
            d->SubmitHistogram(in.Byte() & 1 ? &r : nullptr, counts);
            uint64_t total = 0;
            for (uint32_t c : counts) total += c;
            if (total > 4ull * d->Width * d->Height) std::abort();
            break;
        }
        case 15: d->SubmitHitTestRect(in.Point(), in.Rect(), in.Byte()); break;
        case 16: d->SubmitHitTestImage(s, in.Point(), in.Point(), in.Byte(), in.Byte()); break;
        case 17: d->SubmitNoise(in.Int(), in.Byte(), in.Byte(), in.Byte(), in.Byte() & 1); break;
        case 18: {
            float offsets[40];
            for (float& f : offsets) f = float(in.Int()) / 256.0f;
            const float bx = float(in.Int()) / 256.0f, by = float(in.Int()) / 256.0f;
            d->SubmitPerlinNoise(bx, by, in.Byte() % 6, in.Int(), in.Byte() & 1, in.Byte() & 2, in.Byte(), in.Byte() & 1,
                                 offsets, in.Byte());
            break;
        }
        case 19: {
            const uint32_t fill = in.Word();
            d->SubmitPixelDissolve(s, in.Rect(), in.Point(), in.Int(), in.Word(), &fill);
            break;
        }
        case 20: d->SubmitSetPixel32(in.Coord(), in.Coord(), in.Word()); break;
        case 21: d->SubmitSetPixel(in.Coord(), in.Coord(), in.Word()); break;
        case 22: {
            Reader r(in, in.Byte());
            d->SubmitSetPixels(in.Rect(), &r);
            break;
        }
        case 23: context->OnCapture(); break;
        case 24: context->OnNextCapture(nullptr); break;
        case 25: d->GetQueue()->ExecuteAndWait(); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartUiKernelOnce();
    Bytes in(data, size);
    auto* textures = new MemoryTextureManager();
    TestRenderQueue queue(TestRenderQueue::Immediate);
    queue.Interfaces.pTextureManager = textures;
    // Bit 4 of the first byte sends GPU-capable commands through a recording HAL instead.
    static DrawableHAL* hal = [] {
        auto* h = new DrawableHAL();
        h->Initialize(HALInitParams{});
        h->Quiet = true;
        return h;
    }();
    if (size && (data[0] & 0x10)) {
        queue.Interfaces.pTextureManager = hal->Memory;
        queue.Interfaces.pHAL = hal;
    }
    auto* context = new DrawableImageContext(nullptr, &queue);
    const uint8_t shape = in.Byte();
    DrawableImage* images[3];
    for (int i = 0; i < 2; ++i) {
        uint32_t fill = in.Word();
        images[i] = new DrawableImage(Image_R8G8B8A8, {uint32_t(in.Byte() % 12), uint32_t(in.Byte() % 12)},
                                      (shape >> i) & 1, &fill, context);
    }
    const ImageSize rawSize{uint32_t(in.Byte() % 9), uint32_t(in.Byte() % 9)};
    RawImage* raw = RawImage::Create(shape & 4 ? Image_B8G8R8A8 : Image_R8G8B8A8, 1, rawSize, 0);
    if (raw) {
        const ImagePlane& p = raw->GetData().Planes[0];
        if (p.Data) std::memset(p.Data, shape, size_t(p.DataSize));
        images[2] = new DrawableImage((shape & 8) != 0, raw, context);
        raw->Release();
    } else {
        uint32_t fill = 0;
        images[2] = new DrawableImage(Image_R8G8B8A8, {1, 1}, true, &fill, context);
    }
    Run(in, images, context);
    for (DrawableImage* d : images) {
        d->GetQueue()->ExecuteAndWait();
        d->Release();
    }
    context->OnShutdown(true);
    context->Release();
    textures->Release();
    hal->Log.clear();
    hal->Names.clear();
    if (hal->GetState() & (HAL::HS_InFrame | HAL::HS_InScene)) std::abort(); // every bracket closed again
    return 0;
}
