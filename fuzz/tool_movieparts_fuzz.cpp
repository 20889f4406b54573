// The movie-parts tool's reading of a compiled movie: the header, the inflated body and every tag
// header, for the first free character id and for a splice.
#include "tools/movieparts/MovieParts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MovieParts::Bytes movie(data, data + size);
    MovieParts::FirstFreeId(movie);
    MovieParts::Bytes out;
    std::string error;
    MovieParts::Splice(movie, MovieParts::SymbolClass({{1, "A"}}), out, error);
    return 0;
}
