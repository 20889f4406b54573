// The loaders of the image tags: JPEG tables, DefineBits (JPEG with the shared tables),
// DefineBitsJPEG2 (any file the image registry knows, JPEG by default), DefineBitsJPEG3 (JPEG
// with a zlib alpha plane) and DefineBitsLossless 1 and 2 (zlib pixels: palette, 15-bit and
// 32-bit). Each image becomes an ImageResource under its character id. Sizes are checked against
// what the compressed bytes can possibly hold before anything is allocated.
#pragma once

namespace Vantorium::Wqo {

class LoadProcess;
struct TagInfo;

void JpegTablesLoader(LoadProcess* p, const TagInfo& tag);
void DefineBitsLoader(LoadProcess* p, const TagInfo& tag);
void DefineBitsJpeg2Loader(LoadProcess* p, const TagInfo& tag);
// DefineBitsJPEG3 and DefineBitsJPEG4 (tags 35 and 90): a JPEG and a zlib-packed alpha plane.
void DefineBitsJpeg3Loader(LoadProcess* p, const TagInfo& tag);
void DefineBitsLosslessLoader(LoadProcess* p, const TagInfo& tag);

} // namespace Vantorium::Wqo
