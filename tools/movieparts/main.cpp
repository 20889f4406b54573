// movieparts IN.swf OUT.swf [--shading-sprite CLASS] [--font NAME FILE.ttf]: writes IN with the
// parts the script compiler cannot make spliced in: the shading-mode sprite with its four
// labelled frames bound to the script class CLASS, and a DefineFont3 font made from FILE.ttf.
#include "tools/movieparts/MovieParts.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: movieparts IN.swf OUT.swf [--shading-sprite CLASS] [--font NAME FILE.ttf]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const MovieParts::Bytes movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint16_t id = MovieParts::FirstFreeId(movie);
    if (!id) {
        std::fprintf(stderr, "movieparts: cannot read %s\n", argv[1]);
        return 1;
    }
    MovieParts::Bytes tags;
    std::string error;
    for (int i = 3; i < argc; ++i) {
        MovieParts::Bytes part;
        if (std::strcmp(argv[i], "--shading-sprite") == 0 && i + 1 < argc) {
            part = MovieParts::ShadingModeSprite(uint16_t(id + 4), id);
            const MovieParts::Bytes symbol = MovieParts::SymbolClass({{uint16_t(id + 4), argv[++i]}});
            part.insert(part.end(), symbol.begin(), symbol.end());
            id = uint16_t(id + 5);
        } else if (std::strcmp(argv[i], "--font") == 0 && i + 2 < argc) {
            part = MovieParts::Font3(id++, argv[i + 1], argv[i + 2], error);
            i += 2;
            if (part.empty()) {
                std::fprintf(stderr, "movieparts: %s\n", error.c_str());
                return 1;
            }
        } else {
            std::fprintf(stderr, "movieparts: unknown option %s\n", argv[i]);
            return 2;
        }
        tags.insert(tags.end(), part.begin(), part.end());
    }
    MovieParts::Bytes out;
    if (!MovieParts::Splice(movie, tags, out, error)) {
        std::fprintf(stderr, "movieparts: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return file ? 0 : 1;
}
