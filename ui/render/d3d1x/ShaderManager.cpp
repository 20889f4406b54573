#include "ui/render/d3d1x/ShaderManager.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxShader.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/d3d1x/EmbeddedShaders.h"

#include <cstdio>
#include <cstring>

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

namespace {

const EmbeddedFile* FindShader(const char* name)
{
    for (int i = 0; i < kEmbeddedShadersCount; ++i)
        if (std::strcmp(kEmbeddedShaders[i].name, name) == 0) return &kEmbeddedShaders[i];
    return nullptr;
}

// The device format of a vertex element's attribute word (count, component type); Unknown when
// the layer has none for it.
Gfx::Format ElementFormat(uint32_t attribute)
{
    const uint32_t count = attribute & 0xF, type = (attribute >> 4) & 0xF, usage = (attribute >> 8) & 0xF;
    switch (type) {
    case 1:
        if (count == 4 && usage == 2) return Gfx::Format::B8G8R8A8_Unorm; // 0xAARRGGBB words
        if (count == 4) return Gfx::Format::R8G8B8A8_Unorm;
        if (count == 2) return Gfx::Format::R8G8_Unorm;
        return Gfx::Format::R8_Unorm;
    case 2: return count == 1 ? Gfx::Format::R8_Uint : Gfx::Format::Unknown;
    case 3: return count == 2 ? Gfx::Format::R16G16_Sint : Gfx::Format::Unknown;
    case 5: return count == 1 && usage == 2 ? Gfx::Format::B8G8R8A8_Unorm : Gfx::Format::Unknown;
    case 6:
        return count == 1 ? Gfx::Format::R32_Float : count == 2 ? Gfx::Format::R32G32_Float
             : count == 3 ? Gfx::Format::R32G32B32_Float : Gfx::Format::R32G32B32A32_Float;
    default: return Gfx::Format::Unknown;
    }
}

const char* SemanticName(uint32_t attribute)
{
    switch ((attribute >> 8) & 0xF) {
    case 1: return "POSITION";
    case 2: return "COLOR";
    case 4: return "BATCH";
    default: return nullptr;
    }
}

} // namespace

ShaderManager::~ShaderManager() { Reset(); }

void ShaderManager::Reset()
{
    for (size_t i = 0; i < Layouts.GetSize(); ++i) Gfx::SafeRelease(Layouts[i].pLayout);
    Layouts.Resize(0);
    for (auto& modes : VS)
        for (auto*& s : modes) Gfx::SafeRelease(s);
    for (auto*& s : PS) Gfx::SafeRelease(s);
    pDevice = nullptr;
}

bool ShaderManager::BuildSource(const char* file, const char* defines, char* out, size_t capacity, size_t* length)
{
    const EmbeddedFile* f = FindShader(file);
    if (!f) return false;
    const char* text = reinterpret_cast<const char*>(f->data);
    const char* eol = std::strchr(text, '\n');
    if (!eol) return false;
    const size_t head = size_t(eol - text) + 1;
    const size_t n = std::strlen(defines);
    if (head + n + (f->size - head) + 1 > capacity) return false;
    std::memcpy(out, text, head);
    std::memcpy(out + head, defines, n);
    std::memcpy(out + head + n, text + head, f->size - head);
    *length = head + n + (f->size - head);
    out[*length] = 0;
    return true;
}

bool ShaderManager::Initialize(Gfx::Device* device)
{
    Reset();
    if (!device) return false;
    pDevice = device;
    char source[16384];
    char defines[96];
    size_t length = 0;
    for (uint32_t type = 1; type <= MaxFillType; ++type) {
        for (uint32_t mode = 0; mode < Mode_Count; ++mode) {
            std::snprintf(defines, sizeof defines, "#define FILL_TYPE %u\n#define BATCH_MODE %u\n", type, mode);
            if (!BuildSource("Fill.vert.glsl", defines, source, sizeof source, &length) ||
                !Gfx::Succeeded(device->CreateVertexShader(source, length, &VS[type][mode]))) {
                std::fprintf(stderr, "UI fill vertex shader %u/%u: %s\n", type, mode, device->GetShaderLog());
                Reset();
                return false;
            }
        }
        std::snprintf(defines, sizeof defines, "#define FILL_TYPE %u\n", type);
        if (!BuildSource("Fill.frag.glsl", defines, source, sizeof source, &length) ||
            !Gfx::Succeeded(device->CreatePixelShader(source, length, &PS[type]))) {
            std::fprintf(stderr, "UI fill pixel shader %u: %s\n", type, device->GetShaderLog());
            Reset();
            return false;
        }
    }
    return true;
}

Gfx::VertexShader* ShaderManager::GetVertexShader(uint32_t fillType, uint32_t mode) const
{
    return fillType >= 1 && fillType <= MaxFillType && mode < Mode_Count ? VS[fillType][mode] : nullptr;
}

Gfx::PixelShader* ShaderManager::GetPixelShader(uint32_t fillType) const
{
    return fillType >= 1 && fillType <= MaxFillType ? PS[fillType] : nullptr;
}

Gfx::InputLayout* ShaderManager::GetInputLayout(const VertexFormat* format, uint32_t fillType, uint32_t mode)
{
    Gfx::VertexShader* vs = GetVertexShader(fillType, mode);
    if (!format || !vs || !pDevice) return nullptr;
    for (size_t i = 0; i < Layouts.GetSize(); ++i)
        if (Layouts[i].pFormat == format && Layouts[i].FillType == fillType && Layouts[i].Mode == mode)
            return Layouts[i].pLayout;
    Gfx::InputElementDesc elements[8];
    uint32_t count = 0;
    for (const VertexElement* e = format->Elements; e->Attribute && count < 8; ++e) {
        const uint32_t type = (e->Attribute >> 4) & 0xF;
        if (type == 7 || type == 8) continue;
        // Texture coordinates feed the shaders' second position input, as they do in image layers.
        const bool texcoord = ((e->Attribute >> 8) & 0xF) == 3;
        const char* name = texcoord ? "POSITION" : SemanticName(e->Attribute);
        const Gfx::Format f = ElementFormat(e->Attribute);
        if (!name || f == Gfx::Format::Unknown) continue;
        Gfx::InputElementDesc& d = elements[count++];
        d.semanticName = name;
        d.semanticIndex = ((e->Attribute >> 12) & 0xF) + (texcoord ? 1 : 0);
        d.format = f;
        d.alignedByteOffset = e->Offset;
    }
    Gfx::InputLayout* layout = nullptr;
    if (!Gfx::Succeeded(pDevice->CreateInputLayout(elements, count, vs, &layout))) return nullptr;
    if (!Layouts.PushBack(LayoutEntry{format, fillType, mode, layout})) {
        layout->Release();
        return nullptr;
    }
    return layout;
}

} // namespace Vantorium::Render::D3D1x
