#include "sdk/formats/obj/QelObjMaterialLibrary.h"

#include "sdk/formats/obj/QelObjText.h"
#include "sdk/formats/obj/QelObjTextScanner.h"

#include <cstring>

namespace {

// Texture options of the material library format and how many arguments each takes. Options
// whose argument count varies (-o, -s, -t take one to three numbers) list their most.
struct TextureOption {
    const char* name;
    int arguments;
    bool numbersOnly; // the arguments after the first are optional numbers
};

constexpr TextureOption kTextureOptions[] = {
    {"-blendu", 1, false}, {"-blendv", 1, false}, {"-bm", 1, false},      {"-boost", 1, false},
    {"-cc", 1, false},     {"-clamp", 1, false},  {"-imfchan", 1, false}, {"-mm", 2, false},
    {"-o", 3, true},       {"-s", 3, true},       {"-t", 3, true},        {"-texres", 1, false},
    {"-type", 1, false},
};

const TextureOption* FindTextureOption(std::string_view word)
{
    for (const TextureOption& option : kTextureOptions)
        if (word == option.name) return &option;
    return nullptr;
}

bool IsNumber(std::string_view word)
{
    double value = 0.0;
    return QelObjText::ParseDouble(word, value) && word.empty();
}

// Three numbers into the colour; the flag tells whether all three were there.
void ReadColour(std::string_view rest, double colour[3], bool& has)
{
    double values[3];
    has = QelObjText::ScanDoubles(rest, values, 3) == 3;
    if (has) std::memcpy(colour, values, sizeof values);
}

void ApplyStatement(QelObjMaterialRecord& record, const char* keyword, std::string_view rest)
{
    double value = 0.0;
    if (!std::strcmp(keyword, "Ka")) {
        ReadColour(rest, record.ambient, record.hasAmbient);
    } else if (!std::strcmp(keyword, "Kd")) {
        ReadColour(rest, record.diffuse, record.hasDiffuse);
    } else if (!std::strcmp(keyword, "Ks")) {
        ReadColour(rest, record.specular, record.hasSpecular);
    } else if (!std::strcmp(keyword, "illum")) {
        int model = 0;
        if (QelObjText::ParseInt(rest, model)) record.illumination = model;
    } else if (!std::strcmp(keyword, "Ns")) {
        record.hasShininess = QelObjText::ScanDoubles(rest, &value, 1) == 1;
        if (record.hasShininess) record.shininess = value;
    } else if (!std::strcmp(keyword, "Tr") || !std::strcmp(keyword, "d")) {
        // A statement without its number cancels the transparency.
        record.hasTransparency = QelObjText::ScanDoubles(rest, &value, 1) == 1;
        if (record.hasTransparency) record.transparency = keyword[0] == 'd' ? 1.0 - value : value;
    } else if (!std::strcmp(keyword, "Tf")) {
        double filter[3];
        if (QelObjText::ScanDoubles(rest, filter, 3) == 3) {
            record.transparency = 1.0 - (filter[0] + filter[1] + filter[2]) / 3.0;
            record.hasTransparency = true;
        }
    } else if (!std::strcmp(keyword, "map_Kd")) {
        record.diffuseMap = QelObjMaterialLibrary::TextureFileName(rest);
    }
}

} // namespace

bool QelObjMaterialLibrary::Read(QelFile& file)
{
    QelObjTextScanner scanner(file, false);
    QelObjMaterialRecord* current = nullptr;
    while (scanner.Next()) {
        const char* keyword = scanner.Keyword();
        std::string_view rest = QelObjText::CutComment(scanner.Rest());
        if (!std::strcmp(keyword, "newmtl")) {
            const std::string_view name = QelObjText::NextWord(rest);
            // A second definition of a name is read and dropped: the first one is found.
            bool inserted = false;
            QelObjMaterialRecord* record = mMaterials.Insert(name, QelObjMaterialRecord(), inserted);
            current = inserted ? record : nullptr;
            if (!record) return false;
            continue;
        }
        if (current) ApplyStatement(*current, keyword, rest);
    }
    return !scanner.Failed();
}

const QelObjMaterialRecord* QelObjMaterialLibrary::Find(const char* name) const
{
    return mMaterials.Find(name);
}

QelString QelObjMaterialLibrary::TextureFileName(std::string_view rest)
{
    rest = QelObjText::Strip(rest);
    for (;;) {
        std::string_view after = rest;
        const std::string_view word = QelObjText::NextWord(after);
        const TextureOption* option = word.size() > 1 && word[0] == '-' ? FindTextureOption(word) : nullptr;
        if (!option) break;
        for (int i = 0; i < option->arguments; ++i) {
            std::string_view next = after;
            const std::string_view argument = QelObjText::NextWord(next);
            if (argument.empty() || (i > 0 && option->numbersOnly && !IsNumber(argument))) break;
            after = next;
        }
        rest = after;
    }
    rest = QelObjText::Strip(rest);
    return QelString(rest.data(), rest.size());
}
