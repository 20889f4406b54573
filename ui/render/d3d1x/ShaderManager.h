// The fill shaders and input layouts of this back end. Every fill type 1 to 13 has one vertex
// and one pixel shader per batch mode (one mesh, merged meshes, instances), compiled on first use
// from the embedded sources; input layouts are made per vertex format and vertex shader.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstdint>

namespace Platform::Gfx {
class Device;
class InputLayout;
class PixelShader;
class VertexShader;
} // namespace Platform::Gfx

namespace Vantorium::Render {
struct VertexFormat;
}

namespace Vantorium::Render::D3D1x {

class ShaderManager {
public:
    enum BatchMode : uint32_t { Mode_Single = 0, Mode_Merged = 1, Mode_Instanced = 2, Mode_Count = 3 };
    static constexpr uint32_t MaxFillType = 13;

    ShaderManager() = default;
    ~ShaderManager();
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;

    // Binds the manager to a device and compiles every shader at once; false when one fails.
    bool Initialize(Platform::Gfx::Device* device);
    void Reset();

    Platform::Gfx::VertexShader* GetVertexShader(uint32_t fillType, uint32_t mode) const;
    Platform::Gfx::PixelShader* GetPixelShader(uint32_t fillType) const;
    // The layout that feeds the shader of (fill type, mode) from vertices of that format; null
    // when the format lacks an input the shader reads.
    Platform::Gfx::InputLayout* GetInputLayout(const VertexFormat* format, uint32_t fillType, uint32_t mode);

    // An embedded shader's source with the defines (lines of text) after its version line; false
    // when there is no such file or no room.
    static bool BuildSource(const char* file, const char* defines, char* out, size_t capacity, size_t* length);

private:
    struct LayoutEntry {
        const VertexFormat* pFormat;
        uint32_t FillType;
        uint32_t Mode;
        Platform::Gfx::InputLayout* pLayout;
    };

    Platform::Gfx::Device* pDevice = nullptr;
    Platform::Gfx::VertexShader* VS[MaxFillType + 1][Mode_Count] = {};
    Platform::Gfx::PixelShader* PS[MaxFillType + 1] = {};
    ArrayData<LayoutEntry> Layouts{nullptr, 65};
};

} // namespace Vantorium::Render::D3D1x
