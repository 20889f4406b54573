// Shaders compiled from GLSL 4.50 source, one stage each (vertex, hull = tessellation control,
// domain = tessellation evaluation, pixel = fragment), combined at draw time like Direct3D's.
// Binding numbers are register numbers: "layout(binding = 0) uniform cbPerUpdateView" is b0,
// "layout(binding = 15) uniform sampler2D gDisplacementTexture" is t15. A texture is sampled with
// the sampler slot of its own number unless the source pairs it with another one:
//     #pragma sampler(gDisplacementTexture, 0)
// (one sampler per texture; arrays pair every element). Vertex inputs are named after semantics
// (see InputElementDesc) and matched by name when an input layout is made.
#pragma once

#include "platform/gfx/GfxObject.h"
#include "platform/gfx/GfxTypes.h"

#include <memory>

namespace Platform::Gfx {

namespace Detail { struct ShaderReflection; }

class Shader : public Object {
public:
    ShaderStage GetStage() const { return mStage; }

protected:
    Shader(Device* device, ShaderStage stage);
    ~Shader() override;

private:
    friend class Device;
    friend class DeviceContext;
    friend struct Detail::Bridge;

    ShaderStage mStage;
    uint32_t mProgram = 0; // separable GL program
    std::unique_ptr<Detail::ShaderReflection> mReflection;
};

class VertexShader final : public Shader {
    friend class Device;
    friend struct Detail::Bridge;
    explicit VertexShader(Device* device) : Shader(device, ShaderStage::Vertex) {}
};

class HullShader final : public Shader {
    friend class Device;
    friend struct Detail::Bridge;
    explicit HullShader(Device* device) : Shader(device, ShaderStage::Hull) {}
};

class DomainShader final : public Shader {
    friend class Device;
    friend struct Detail::Bridge;
    explicit DomainShader(Device* device) : Shader(device, ShaderStage::Domain) {}
};

class PixelShader final : public Shader {
    friend class Device;
    friend struct Detail::Bridge;
    explicit PixelShader(Device* device) : Shader(device, ShaderStage::Pixel) {}
};

// The vertex format: which attribute reads which slot, at which offset, in which format.
class InputLayout final : public Object {
private:
    friend class Device;
    friend class DeviceContext;
    explicit InputLayout(Device* device) : Object(device) {}
    ~InputLayout() override;

    uint32_t mVertexArray = 0; // GL vertex array object holding the formats
    uint32_t mSlotMask = 0;    // input slots read
    uint32_t mInstancedSlotMask = 0;
    uint32_t mStepRate[kVertexBufferSlots] = {};
};

} // namespace Platform::Gfx
