#include "sdk/formats/native/QelLayerElementNames.h"

#include "sdk/shading/QelLayeredTexture.h"

#include <cstring>

namespace {

constexpr const char* kMappingModes[] = {"NoMappingInformation", "ByVertice", "ByPolygonVertex",
                                         "ByPolygon",            "ByEdge",    "AllSame"};
constexpr const char* kReferenceModes[] = {"Direct", "Index", "IndexToDirect"};
constexpr int kMaxBlend = 31;

template <size_t N> int FindWord(const char* const (&words)[N], const char* word)
{
    for (size_t i = 0; word && i < N; ++i)
        if (std::strcmp(word, words[i]) == 0) return int(i);
    return 0;
}

} // namespace

const char* QelMappingModeName(int mode) { return mode >= 0 && mode <= 5 ? kMappingModes[mode] : kMappingModes[0]; }

const char* QelReferenceModeName(int mode)
{
    return mode >= 0 && mode <= 2 ? kReferenceModes[mode] : kReferenceModes[0];
}

const char* QelBlendModeName(int mode)
{
    if (mode == kMaxBlend) return "MaxBlend";
    const char* text = QelLayeredTexture::GetBlendModeText(mode);
    return text ? text : "Normal";
}

int QelMappingModeFromName(const char* word) { return FindWord(kMappingModes, word); }

int QelReferenceModeFromName(const char* word) { return FindWord(kReferenceModes, word); }
