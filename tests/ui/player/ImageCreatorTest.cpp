// The image creator's protocol images: names inside the asking movie's folder, read through the
// image registry; other names, missing files and non-images give no image and a warning.
#include "LoaderTestSupport.h"
#include "tests/ui/render/image/ImageTestSupport.h"

#include "ui/player/ImageCreator.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/ImageResource.h"
#include "ui/render/image/Image.h"

using namespace Vantorium;

TEST_F(LoaderTest, ProtocolImagesLoadFromTheMoviesFolder)
{
    Opener->Files["ui/icons/play.jpg"] = MakeJpeg(12, 10);
    Opener->Files["ui/icons/readme.txt"] = SwfTest::Bytes(32, 'x');
    Ptr<Wqo::ImageFileHandlerRegistry> registry = Ptr<Wqo::ImageFileHandlerRegistry>::Adopt(new Wqo::ImageFileHandlerRegistry());
    Ptr<Wqo::ImageCreator> creator = Ptr<Wqo::ImageCreator>::Adopt(new Wqo::ImageCreator());
    Wqo::ImageCreator::ImageCreateInfo info;
    info.pLog = Log.Get();
    info.pFileOpener = Opener.Get();
    info.pRegistry = registry.Get();
    info.ParentPath = "ui/main.swf";
    struct Case {
        const char* Url;
        bool Loads;
        const char* Message;
    } cases[] = {
        {"img://icons/play.jpg", true, nullptr},
        {"simgps://icons/play.jpg", true, nullptr},
        {"IMG://icons/../icons/play.jpg", true, nullptr},
        {"img://../secret.jpg", false, "leaves the movie's folder"},
        {"img:///etc/passwd", false, "leaves the movie's folder"},
        {"img://http://example.com/a.jpg", false, "leaves the movie's folder"},
        {"icons/play.jpg", false, "not an image URL"},
        {"img://icons/none.jpg", false, "Loader failed to open 'ui/icons/none.jpg'"},
        {"img://icons/readme.txt", false, "not an image this player reads"},
    };
    for (const Case& c : cases) {
        Ptr<Render::Image> image = Ptr<Render::Image>::Adopt(creator->LoadProtocolImage(info, String(c.Url)));
        EXPECT_EQ(bool(image), c.Loads) << c.Url;
        if (image) EXPECT_EQ(image->GetDimensions(), (Render::ImageSize{12, 10})) << c.Url;
        if (c.Message) EXPECT_TRUE(Log->Has(c.Message)) << c.Url << "\n" << Log->All();
    }

    // An image resource's image and a drawable image are the images themselves.
    Ptr<Render::Image> loaded = Ptr<Render::Image>::Adopt(creator->LoadProtocolImage(info, String("img://icons/play.jpg")));
    ASSERT_TRUE(loaded);
    Ptr<Wqo::ImageResource> res = Ptr<Wqo::ImageResource>::Adopt(new Wqo::ImageResource(loaded.Get(), Wqo::ImageResource::Use_Bitmap));
    EXPECT_EQ(Ptr<Render::Image>::Adopt(creator->CreateImage(info, res.Get())).Get(), loaded.Get());
    EXPECT_EQ(Ptr<Render::Image>::Adopt(creator->CreateDrawableImage(info, loaded.Get())).Get(), loaded.Get());
    EXPECT_EQ(creator->CreateImage(info, nullptr), nullptr);
}
