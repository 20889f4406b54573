// ImageCreator: the image creator state (type 11). Movies ask it for the image of an image
// resource, for an image they can draw, and for the images of protocol URLs ("img://name",
// "imgps://name", optionally with an 's' in front): the name is taken as a file inside the folder
// of the movie that asks, opened through the file opener and read through the image registry of
// the request. Hosts may derive to serve protocol images from elsewhere.
#pragma once

#include "ui/kernel/String.h"
#include "ui/player/StateBag.h"

namespace Vantorium {
class Log;
class MemoryHeap;
}

namespace Vantorium::Render {
class Image;
}

namespace Vantorium::Wqo {

class FileOpener;
class ImageFileHandlerRegistry;
class ImageResource;

class ImageCreator : public State {
public:
    struct ImageCreateInfo {
        MemoryHeap* pHeap = nullptr;
        Log* pLog = nullptr;
        FileOpener* pFileOpener = nullptr;             // state 9 of the movie
        ImageFileHandlerRegistry* pRegistry = nullptr; // state 12 of the movie
        String ParentPath;                             // the file of the movie that asks
        uint32_t Use = 0;
    };

    ImageCreator() : State(StateBag::State_ImageCreator) {}

    // The resource's image with a reference, or null.
    virtual Render::Image* CreateImage(const ImageCreateInfo& info, ImageResource* resource);
    // An image that can be drawn, made from image, with a reference.
    virtual Render::Image* CreateDrawableImage(const ImageCreateInfo& info, Render::Image* image);
    // The image a protocol URL names, or null (logged) when the URL is not one, leaves the movie's
    // folder, or its file cannot be opened or read.
    virtual Render::Image* LoadProtocolImage(const ImageCreateInfo& info, const String& url);
};

} // namespace Vantorium::Wqo
