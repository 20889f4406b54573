// The shader sources compiled into the program (resources/shaders/*.glsl), by file name. The
// bytes end with a zero that the size does not count.
#pragma once

namespace Tessarin {

struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    unsigned long size;
};

extern const EmbeddedFile kEmbeddedShaders[];
extern const int kEmbeddedShadersCount;

// The file of that name; null when there is none.
const EmbeddedFile* FindEmbeddedShader(const char* name);

} // namespace Tessarin
