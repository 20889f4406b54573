// QIM::FileReader: the middleware's own image container, an ImageData stored nearly verbatim
// ("QIM ", version 17). QIM::QIMFileImageSource reads the planes straight into a destination that
// must match the file record for record.
#pragma once

#include "ui/render/image/FileImageSource.h"
#include "ui/render/image/ImageFileReader.h"

namespace Vantorium::Render::QIM {

class FileReader : public ImageFileReader {
public:
    uint32_t GetFileFormat() const override { return FileFormat_QIM; }
    bool MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const override;
    ImageSource* ReadSource(File* file, const ImageCreateArgs& args) const override;

    static FileReader Instance;
};

class QIMFileImageSource : public FileImageSource {
public:
    explicit QIMFileImageSource(File* file) : FileImageSource(file, 0) {}

    bool ReadHeader();
    unsigned GetLevelCount() const override { return LevelCount ? LevelCount : 1; }
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override;
    // Always in the file's own format: QIM data is read as stored, never converted.
    Image* CreateImage(const ImageCreateArgs& args) override;

private:
    uint8_t Flags = 0;
    uint8_t LevelCount = 0;
    uint16_t PlaneCount = 0;
};

} // namespace Vantorium::Render::QIM
