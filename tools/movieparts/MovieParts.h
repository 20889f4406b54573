// The parts of the UI movies that the script compiler cannot make, written as movie tags and
// spliced into a compiled movie: a sprite whose four frames carry the labels "wireframe",
// "faceted", "shaded" and "textured" (the HUD's shading-mode button), bound to a script class, and
// a DefineFont3 font made from a TrueType file through FreeType, so that text fields can embed it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MovieParts {

using Bytes = std::vector<uint8_t>;

// The labels of the shading-mode sprite's frames, in order.
extern const char* const kShadingLabels[4];

// Four shapes (ids first .. first + 3), then the sprite (id sprite) showing one per frame, each
// frame labelled.
Bytes ShadingModeSprite(uint16_t sprite, uint16_t firstShape);
// A SymbolClass tag binding character ids to script class names.
Bytes SymbolClass(const std::vector<std::pair<uint16_t, std::string>>& symbols);
// A DefineFont3 tag of the printable ASCII characters of a TrueType font file, named name; empty
// with a message in error when the file cannot be read.
Bytes Font3(uint16_t id, const std::string& name, const std::string& path, std::string& error);

// The first character id above every id the movie defines; 0 when the movie cannot be read.
uint16_t FirstFreeId(const Bytes& movie);
// The movie with the tags put right after its FileAttributes tag (or first), compressed again
// when it was; false with a message when the movie cannot be read.
bool Splice(const Bytes& movie, const Bytes& tags, Bytes& out, std::string& error);

} // namespace MovieParts
