// The UI back end's shader sources (resources/shaders/ui/*.glsl), compiled into the middleware
// by file name. The bytes end with a zero that the size does not count.
#pragma once

namespace Vantorium::Render::D3D1x {

struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    unsigned long size;
};

extern const EmbeddedFile kEmbeddedShaders[];
extern const int kEmbeddedShadersCount;

} // namespace Vantorium::Render::D3D1x
