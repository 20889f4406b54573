// Results of the image readers, one per failure the texture loader tells apart.
#pragma once

namespace Tessarin {

enum class ImageResult : int {
    Ok = 0,
    InvalidArg,   // no data, no output
    Fail,         // bad magic or header size, nothing usable, undecodable bytes
    InvalidData,  // a header that contradicts itself
    NotSupported, // a valid file this reader does not take
    EndOfFile,    // the pixel data ends early
    FileTooLarge, // more bytes than a reader can address, or than the memory budget allows
    OutOfMemory,
};

const char* ImageResultText(ImageResult result);

} // namespace Tessarin
