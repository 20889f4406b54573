#include "ui/player/ImageCreator.h"

#include "ui/kernel/File.h"
#include "ui/kernel/Log.h"
#include "ui/player/FileOpener.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/ImageResource.h"
#include "ui/player/Loader.h"
#include "ui/player/URLBuilder.h"
#include "ui/render/image/Image.h"
#include "ui/render/image/ImageCreateArgs.h"

#include <cstring>

namespace Vantorium::Wqo {

Render::Image* ImageCreator::CreateImage(const ImageCreateInfo&, ImageResource* resource)
{
    Render::Image* image = resource ? resource->GetImage() : nullptr;
    if (image) image->AddRef();
    return image;
}

Render::Image* ImageCreator::CreateDrawableImage(const ImageCreateInfo&, Render::Image* image)
{
    // The images this player makes (raw pixels, or compressed bytes decoded when drawn) are
    // drawable as they are.
    if (image) image->AddRef();
    return image;
}

Render::Image* ImageCreator::LoadProtocolImage(const ImageCreateInfo& info, const String& url)
{
    const auto fail = [&](const char* why) -> Render::Image* {
        if (info.pLog)
            info.pLog->LogMessageById(LogMessageId(0x21000), "ImageCreator can't load '%s': %s", url.ToCStr(), why);
        return nullptr;
    };
    bool loadNow = false;
    int kind = 0;
    if (!Loader::IsProtocolImage(url.ToCStr(), &loadNow, &kind)) return fail("not an image URL");
    const size_t prefix = (loadNow ? 1 : 0) + std::strlen(kind == 1 ? "imgps://" : "img://");
    const String name(url.ToCStr() + prefix, url.GetSize() - prefix);
    String path;
    if (name.IsEmpty() || URLBuilder::HasScheme(name.ToCStr()) || URLBuilder::IsAbsolute(name.ToCStr()) ||
        !URLBuilder::JoinInside(&path, URLBuilder::FolderOf(info.ParentPath), name))
        return fail("the name leaves the movie's folder");
    if (!info.pFileOpener || !info.pRegistry) return fail("no file opener or image registry installed");
    Ptr<File> file = Ptr<File>::Adopt(
        info.pFileOpener->OpenFileInside(path.ToCStr(), URLBuilder::FolderOf(info.ParentPath), info.pLog));
    if (!file) return nullptr;
    Render::ImageCreateArgs args;
    args.pHeap = info.pHeap;
    args.Use = info.Use;
    Render::Image* image = info.pRegistry->ReadImage(file.Get(), args);
    return image ? image : fail("the file is not an image this player reads");
}

} // namespace Vantorium::Wqo
