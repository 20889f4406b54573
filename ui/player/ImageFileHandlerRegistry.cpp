#include "ui/player/ImageFileHandlerRegistry.h"

#include "ui/render/image/DDSFileReader.h"
#include "ui/render/image/JPEGFileReader.h"
#include "ui/render/image/PNGFileReader.h"
#include "ui/render/image/QIMFileReader.h"
#include "ui/render/image/TGAFileReader.h"

namespace Vantorium::Wqo {

ImageFileHandlerRegistry::ImageFileHandlerRegistry(bool addDefaultHandlers)
{
    if (!addDefaultHandlers) return;
    Registry.AddHandler(&Render::QIM::FileReader::Instance);
    Registry.AddHandler(&Render::TGA::FileReader::Instance);
    Registry.AddHandler(&Render::JPEG::FileReader::Instance);
    Registry.AddHandler(&Render::PNG::FileReader::Instance);
    Registry.AddHandler(&Render::DDS::FileReader::Instance);
}

} // namespace Vantorium::Wqo
