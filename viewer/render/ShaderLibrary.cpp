#include "viewer/render/ShaderLibrary.h"

#include "viewer/render/EmbeddedShaders.h"

#include <cstring>

namespace Tessarin {

using Platform::Gfx::FeatureLevel;

namespace {

// The lowest feature level of each group: Shader Model 5.0, 4.1, 4.0 and 4.0 level 9_1.
constexpr FeatureLevel kGroupLevels[kShaderGroupCount] = {
    FeatureLevel::Level11_0, FeatureLevel::Level10_1, FeatureLevel::Level10_0, FeatureLevel::Level9_1};

struct Variant {
    const char* file;
    int shader;  // SHADER define of the lit pixel shaders, 0 elsewhere
    bool skinned;
    bool tangentFrame;
};

constexpr Variant kVertexShaders[kShaderIndexCount] = {
    {"Line.vert.glsl", 0, false, false},
    {"Mesh.vert.glsl", 0, false, false},
    {"Mesh.vert.glsl", 0, true, false},
    {"Mesh.vert.glsl", 0, false, true},
    {"Mesh.vert.glsl", 0, true, true},
};

constexpr Variant kPixelShaders[kShaderIndexCount] = {
    {"Line.frag.glsl", 0, false, false},
    {"Lit.frag.glsl", 1, false, false},
    {"Lit.frag.glsl", 2, false, false},
    {"Lit.frag.glsl", 3, false, false},
    {"Wireframe.frag.glsl", 0, false, false},
};

std::string FileText(const char* name)
{
    const EmbeddedFile* file = FindEmbeddedShader(name);
    return file ? std::string(reinterpret_cast<const char*>(file->data), file->size) : std::string();
}

// The constant buffers each file reads, for a group.
enum Blocks : unsigned {
    kView = 1, kSettings = 2, kLights = 4, kNode = 8, kMesh = 16, kMaterial = 32, kSkin = 64,
};

unsigned BlocksOf(const char* file, int group, const Variant& v)
{
    const std::string name = file;
    if (name == "Line.vert.glsl") return kView | kNode;
    if (name == "Mesh.vert.glsl") {
        unsigned blocks = kView | kNode;
        if (group == 0) blocks |= kMesh;
        if (v.skinned && group != 3) blocks |= kSettings | kSkin;
        return blocks;
    }
    if (name == "Lit.frag.glsl") return group == 3 ? (kView | kMaterial) : (kView | kSettings | kLights | kMaterial);
    if (name == "Mesh.tesc.glsl") return kView | kSettings | kMaterial;
    if (name == "Mesh.tese.glsl") return kView | kMaterial;
    return 0;
}

std::string Assemble(const char* file, int group, const Variant& v, const LitVariant& lit = {})
{
    static constexpr const char* kBlockMacros[] = {"CB_VIEW", "CB_SETTINGS", "CB_LIGHTS", "CB_NODE",
                                                   "CB_MESH", "CB_MATERIAL", "CB_SKIN"};
    std::string text = "#version 450 core\n";
    const unsigned blocks = BlocksOf(file, group, v);
    for (unsigned i = 0; i < 7; ++i)
        if (blocks & (1u << i)) text += std::string("#define ") + kBlockMacros[i] + "\n";
    text += "#define GROUP " + std::to_string(group) + "\n";
    text += "#define SHADER " + std::to_string(v.shader) + "\n";
    // The simplest group does no skinning: its skinned shaders are the plain ones.
    text += std::string("#define SKINNED ") + (v.skinned && group != 3 ? "1" : "0") + "\n";
    text += std::string("#define TANGENT_FRAME ") + (v.tangentFrame ? "1" : "0") + "\n";
    text += "#define SHADOW_RECORDS " + std::to_string(lit.shadowRecords & kAllShadowRecords) + "u\n";
    text += "#define MATERIAL_MAPS " + std::to_string(lit.materialMaps & kAllMaterialMaps) + "u\n";
    text += "#define LIGHT_KINDS " + std::to_string(lit.lightKinds) + "u\n";
    // Out of range reads at run time, as the full shader does.
    const auto fixed = [](int value, int count) { return value >= 0 && value < count ? value : kReadAtRunTime; };
    text += "#define DIFFUSE_MODEL " + std::to_string(fixed(lit.diffuseModel, 4)) + "\n";
    text += "#define SPECULAR_MODEL " + std::to_string(fixed(lit.specularModel, 4)) + "\n";
    text += "#define TRANSLUCENCY " + std::to_string(fixed(lit.translucency, 2)) + "\n";
    text += "#define ANISOTROPIC_ALPHA_MASK " + std::to_string(fixed(lit.anisotropicAlphaMask, 2)) + "\n";
    text += "#line 1 1\n" + FileText("Common.glsl");
    text += "#line 1 2\n" + FileText(file);
    return text;
}

} // namespace

const EmbeddedFile* FindEmbeddedShader(const char* name)
{
    for (int i = 0; i < kEmbeddedShadersCount; ++i)
        if (std::strcmp(kEmbeddedShaders[i].name, name) == 0) return &kEmbeddedShaders[i];
    return nullptr;
}

std::string VertexShaderSource(int index, int group)
{
    if (index < 0 || index >= kShaderIndexCount || group < 0 || group >= kShaderGroupCount) return {};
    return Assemble(kVertexShaders[index].file, group, kVertexShaders[index]);
}

std::string PixelShaderSource(int index, int group, const LitVariant& variant)
{
    if (index < 0 || index >= kShaderIndexCount || group < 0 || group >= kShaderGroupCount) return {};
    return Assemble(kPixelShaders[index].file, group, kPixelShaders[index], variant);
}

std::string HullShaderSource()
{
    return Assemble("Mesh.tesc.glsl", 0, Variant{"Mesh.tesc.glsl", 0, false, false});
}

std::string DomainShaderSource()
{
    return Assemble("Mesh.tese.glsl", 0, Variant{"Mesh.tese.glsl", 0, false, false});
}

bool ShaderGroupAccepted(int group, FeatureLevel level)
{
    return group >= 0 && group < kShaderGroupCount && level >= kGroupLevels[group];
}

} // namespace Tessarin
