#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/image/ImageTestSupport.h"

#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/render/image/DDSFileReader.h"
#include "ui/render/image/Image.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/PNGFileReader.h"
#include "ui/render/image/PNGFileWriter.h"
#include "ui/render/image/QIMFileReader.h"

using namespace Vantorium;
using namespace Vantorium::Render;

using LoaderImageRegistry = KernelTest;

TEST_F(LoaderImageRegistry, DetectsByContentInTheDefaultOrder)
{
    auto* state = new Wqo::ImageFileHandlerRegistry();
    Render::ImageFileHandlerRegistry& registry = state->GetRegistry();
    EXPECT_EQ(registry.GetHandlerCount(), 5u);
    registry.AddHandler(&PNG::FileReader::Instance);
    registry.AddHandler(&PNG::FileWriter::Instance); // same format code: ignored
    registry.AddHandler(nullptr);
    EXPECT_EQ(registry.GetHandlerCount(), 5u);
    EXPECT_EQ(registry.GetReader(FileFormat_DDS), &DDS::FileReader::Instance);
    EXPECT_EQ(registry.GetReader(FileFormat_Unknown), nullptr);

    // 1x1 uncompressed true-colour TGA; a QIM A8 1x1 with no palette; a DDS header without pixels.
    std::vector<uint8_t> tga(18);
    tga[2] = 2, tga[12] = 1, tga[14] = 1, tga[16] = 24;
    tga.insert(tga.end(), {1, 2, 3});
    const std::vector<uint8_t> qim{'Q', 'I', 'M', ' ', 17, 9, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                   1, 0, 0, 0, 1, 0, 0, 0, 42, 0, 0};
    std::vector<uint8_t> dds(128);
    std::memcpy(dds.data(), "DDS \x7C", 5);
    const std::pair<std::vector<uint8_t>, uint32_t> files[] = {
        {qim, FileFormat_QIM},
        {tga, FileFormat_TGA},
        {MakeJpeg(8, 8), FileFormat_JPEG},
        {MakePng(1, 1, {PNG_COLOR_TYPE_GRAY, 8}, {7}), FileFormat_PNG},
        {dds, FileFormat_DDS},
        {std::vector<uint8_t>(20, 'n'), FileFormat_Unknown},
    };
    for (const auto& [bytes, format] : files) {
        SCOPED_TRACE(format);
        VectorFile* file = MakeFile(bytes);
        ImageFileReader* reader = &QIM::FileReader::Instance;
        EXPECT_EQ(registry.DetectFormat(&reader, file, nullptr, 0), format);
        EXPECT_EQ(reader != nullptr, format != FileFormat_Unknown);
        EXPECT_EQ(file->LTell(), 0); // detection puts the file back
        Image* image = state->ReadImage(file, {});
        // The DDS header gives no format, so it is refused like an unknown file.
        EXPECT_EQ(image != nullptr, format != FileFormat_Unknown && format != FileFormat_DDS);
        if (image) image->Release();
        file->Release();
    }
    state->Release();
}
