// Bytes -> gradient data as a movie's gradient fill gives it, and its gradient image. Byte 0 picks
// the type (mod 3) and bit 0 of byte 1 linear light; bytes 2-5 are the focal ratio's float bits,
// bytes 6-9 the morph ratio's; then a record count byte and as many 5-byte records (ratio, red,
// green, blue, alpha) as the bytes hold; the rest, read the same way (count byte, records, focal
// bits), is the morph target when anything is left. Sizes must come from the size table, a morph
// blend keeps the base's records, and every image decodes fully into a plane of its own size.
#include "UiKernelFuzz.h"

#include "ui/render/image/GradientData.h"
#include "ui/render/image/GradientImage.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/RowConverters.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace Vantorium::Render;

struct Reader {
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;

    size_t Left() const { return Size - Pos; }
    uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
    float Float()
    {
        uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
};

GradientData* ReadGradient(Reader& r, GradientType type, bool linear)
{
    const uint16_t wanted = r.Byte();
    const uint16_t count = uint16_t(wanted < r.Left() / 5 ? wanted : r.Left() / 5);
    auto* d = new GradientData(type, count, linear);
    if (!d) std::abort();
    for (uint16_t i = 0; i < count && d->Records; ++i) {
        d->Records[i].Ratio = r.Byte();
        for (uint8_t& c : d->Records[i].Color) c = r.Byte();
    }
    return d;
}

void Decode(GradientImage& image)
{
    const ImageSize size = image.GetDimensions();
    if (size.Width == 0 || size.Width > 256 || size.Height == 0 || size.Height > 256) std::abort();
    std::vector<uint8_t> bytes(size_t(size.Width) * size.Height * 4);
    ImageData data;
    data.Format = Image_R8G8B8A8;
    data.LevelCount = 1;
    data.Planes[0] = ImagePlane{size.Width, size.Height, uint64_t(size.Width) * 4, bytes.size(), bytes.data()};
    if (!image.DecodeInto(data, CopyBytes, nullptr)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartUiKernelOnce();
    Reader r{data, size};
    const auto type = GradientType(r.Byte() % 3);
    const bool linear = (r.Byte() & 1) != 0;
    const float focal = r.Float();
    const float morphRatio = r.Float();
    GradientData* base = ReadGradient(r, type, linear);
    base->FocalRatio = focal;
    GradientData* target = nullptr;
    if (r.Left()) {
        target = ReadGradient(r, type, linear);
        target->FocalRatio = r.Float();
        base->SetMorphTarget(target);
    }

    const unsigned side = base->ComputeImageSize();
    if (side != 16 && side != 32 && side != 64 && side != 128 && side != 256) std::abort();
    uint32_t table[GradientData::TableSize];
    base->BuildColorTable(table);
    (void)base->GetHash(morphRatio);
    if (target) (void)base->Equals(*target);
    if (GradientData* blend = base->CreateMorphBlend(morphRatio)) {
        if (blend->RecordCount != base->RecordCount || blend->Type != base->Type) std::abort();
        blend->BuildColorTable(table);
        blend->Release();
    }
    auto* image = new GradientImage(nullptr, base, morphRatio);
    if (!image) std::abort();
    // The focal point a ramp is read with stays strictly inside the circle.
    const float focalUsed = image->GetFocalRatio();
    if (!(focalUsed >= -GradientImage::kMaxFocalRatio && focalUsed <= GradientImage::kMaxFocalRatio)) std::abort();
    Decode(*image);
    image->Release();

    base->Release();
    if (target) target->Release();
    return 0;
}
