#include "ui/render/image/ImageFileHandlerRegistry.h"

#include "ui/render/image/ImageFileReader.h"

namespace Vantorium::Render {

ImageFileHandlerRegistry::ImageFileHandlerRegistry(std::initializer_list<ImageFileHandler*> handlers)
{
    for (ImageFileHandler* h : handlers) AddHandler(h);
}

void ImageFileHandlerRegistry::AddHandler(ImageFileHandler* handler)
{
    if (!handler) return;
    for (size_t i = 0; i < Handlers.GetSize(); ++i)
        if (Handlers[i]->GetFileFormat() == handler->GetFileFormat()) return;
    if (Handlers.GetSize() == Handlers.GetCapacity()) {
        const size_t size = Handlers.GetSize();
        Handlers.Reserve(size + size / 4 + 1);
    }
    Handlers.PushBack(handler);
}

uint32_t ImageFileHandlerRegistry::DetectFormat(ImageFileReader** reader, File* file, const uint8_t* header,
                                                int32_t headerSize) const
{
    for (size_t i = 0; i < Handlers.GetSize(); ++i) {
        if (!Handlers[i]->IsReader()) continue;
        auto* r = static_cast<ImageFileReader*>(Handlers[i]);
        if (r->MatchFormat(file, header, headerSize)) {
            if (reader) *reader = r;
            return r->GetFileFormat();
        }
    }
    if (reader) *reader = nullptr;
    return FileFormat_Unknown;
}

ImageFileReader* ImageFileHandlerRegistry::GetReader(uint32_t fileFormat) const
{
    for (size_t i = 0; i < Handlers.GetSize(); ++i)
        if (Handlers[i]->IsReader() && Handlers[i]->GetFileFormat() == fileFormat)
            return static_cast<ImageFileReader*>(Handlers[i]);
    return nullptr;
}

Image* ImageFileHandlerRegistry::ReadImage(File* file, const ImageCreateArgs& args) const
{
    ImageFileReader* reader = nullptr;
    DetectFormat(&reader, file, nullptr, 0);
    return reader ? reader->Read(file, args) : nullptr;
}

} // namespace Vantorium::Render
