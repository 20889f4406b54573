#include "ui/render/image/SubImage.h"

namespace Vantorium::Render {

SubImage::SubImage(Image* base, const ImageRect& rect) : pBase(base), Rect(rect) { pBase->AddRef(); }

SubImage::~SubImage() { pBase->Release(); }

} // namespace Vantorium::Render
