#include "platform/gfx/GfxInternal.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

namespace Platform::Gfx {

using namespace Detail;

Shader::Shader(Device* device, ShaderStage stage) : Object(device), mStage(stage) {}

Shader::~Shader()
{
    if (mProgram) glDeleteProgram(mProgram);
}

InputLayout::~InputLayout()
{
    if (mVertexArray) glDeleteVertexArrays(1, &mVertexArray);
}

namespace {

constexpr uint32_t kDefaultSampler = 0xffff;

bool IsSamplerType(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW: case GL_SAMPLER_2D_SHADOW: case GL_SAMPLER_1D_ARRAY: case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_1D_ARRAY_SHADOW: case GL_SAMPLER_2D_ARRAY_SHADOW: case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_SAMPLER_2D_MULTISAMPLE_ARRAY: case GL_SAMPLER_CUBE_SHADOW: case GL_SAMPLER_BUFFER:
    case GL_SAMPLER_2D_RECT: case GL_SAMPLER_2D_RECT_SHADOW: case GL_SAMPLER_CUBE_MAP_ARRAY:
    case GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW:
    case GL_INT_SAMPLER_1D: case GL_INT_SAMPLER_2D: case GL_INT_SAMPLER_3D: case GL_INT_SAMPLER_CUBE:
    case GL_INT_SAMPLER_1D_ARRAY: case GL_INT_SAMPLER_2D_ARRAY: case GL_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY: case GL_INT_SAMPLER_BUFFER: case GL_INT_SAMPLER_2D_RECT:
    case GL_INT_SAMPLER_CUBE_MAP_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_1D: case GL_UNSIGNED_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_CUBE: case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY: case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY: case GL_UNSIGNED_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_2D_RECT: case GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY:
        return true;
    default: return false;
    }
}

struct Pairing {
    std::string name;
    uint32_t slot;
};

// "#pragma sampler(NAME, SLOT)" lines; false on a malformed one.
bool ParsePairings(const char* source, size_t length, std::vector<Pairing>* out, std::string* log)
{
    const std::string text(source, length);
    size_t pos = 0;
    while ((pos = text.find("#pragma", pos)) != std::string::npos) {
        size_t p = pos + 7;
        pos = p;
        auto skip = [&] { while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p; };
        skip();
        if (text.compare(p, 7, "sampler") != 0) continue;
        p += 7;
        skip();
        if (p >= text.size() || text[p] != '(') continue;
        ++p;
        skip();
        const size_t nameStart = p;
        while (p < text.size() && (std::isalnum(static_cast<unsigned char>(text[p])) || text[p] == '_')) ++p;
        std::string name = text.substr(nameStart, p - nameStart);
        skip();
        if (name.empty() || p >= text.size() || text[p] != ',') {
            *log = "malformed #pragma sampler";
            return false;
        }
        ++p;
        skip();
        uint32_t slot = 0;
        size_t digits = 0;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])) && digits < 6) {
            slot = slot * 10 + uint32_t(text[p] - '0');
            ++p;
            ++digits;
        }
        skip();
        if (digits == 0 || p >= text.size() || text[p] != ')') {
            *log = "malformed #pragma sampler";
            return false;
        }
        if (slot >= kSamplerSlots) {
            *log = "#pragma sampler: slot " + std::to_string(slot) + " is not a sampler slot";
            return false;
        }
        out->push_back({std::move(name), slot});
    }
    return true;
}

// Compiles and links one separable stage and reads which registers it uses.
Result BuildShader(Device* device, DeviceImpl& impl, Shader* shader, GLenum glStage, const char* source,
                   size_t length, uint32_t* program, std::unique_ptr<ShaderReflection>* reflection)
{
    impl.shaderLog.clear();
    if (!source || length == 0 || length > (64u << 20)) return Result::InvalidArg;
    std::vector<Pairing> pairings;
    if (!ParsePairings(source, length, &pairings, &impl.shaderLog)) return Result::CompileFailed;

    const GLchar* text = source;
    const GLint textLength = GLint(length);
    const GLuint stageShader = glCreateShader(glStage);
    glShaderSource(stageShader, 1, &text, &textLength);
    glCompileShader(stageShader);
    GLint ok = GL_FALSE;
    glGetShaderiv(stageShader, GL_COMPILE_STATUS, &ok);
    auto takeLog = [&](bool fromProgram, GLuint object) {
        GLint size = 0;
        if (fromProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &size);
        else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &size);
        if (size <= 0) return;
        std::string log(size_t(size), '\0');
        if (fromProgram) glGetProgramInfoLog(object, size, nullptr, log.data());
        else glGetShaderInfoLog(object, size, nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        impl.shaderLog += log;
    };
    if (!ok) {
        takeLog(false, stageShader);
        glDeleteShader(stageShader);
        return Result::CompileFailed;
    }
    const GLuint made = glCreateProgram();
    glProgramParameteri(made, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glAttachShader(made, stageShader);
    glLinkProgram(made);
    glDetachShader(made, stageShader);
    glDeleteShader(stageShader);
    glGetProgramiv(made, GL_LINK_STATUS, &ok);
    if (!ok) {
        takeLog(true, made);
        glDeleteProgram(made);
        return Result::CompileFailed;
    }
    *program = made;

    auto refl = std::make_unique<ShaderReflection>();
    GLint count = 0;
    glGetProgramInterfaceiv(made, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum prop = GL_BUFFER_BINDING;
        GLint binding = -1;
        glGetProgramResourceiv(made, GL_UNIFORM_BLOCK, GLuint(i), 1, &prop, 1, nullptr, &binding);
        if (binding < 0 || uint32_t(binding) >= kConstantBufferSlots) {
            impl.shaderLog = "uniform block binding " + std::to_string(binding) + " is not a constant-buffer slot";
            return Result::CompileFailed;
        }
        refl->uniformBlocks.push_back(uint32_t(binding));
    }
    glGetProgramInterfaceiv(made, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum props[3] = {GL_TYPE, GL_ARRAY_SIZE, GL_LOCATION};
        GLint values[3] = {0, 0, -1};
        glGetProgramResourceiv(made, GL_UNIFORM, GLuint(i), 3, props, 3, nullptr, values);
        if (!IsSamplerType(GLenum(values[0])) || values[2] < 0) continue;
        GLint binding = 0;
        glGetUniformiv(made, values[2], &binding);
        char nameBuffer[256] = {};
        glGetProgramResourceName(made, GL_UNIFORM, GLuint(i), sizeof(nameBuffer), nullptr, nameBuffer);
        std::string name(nameBuffer);
        if (const size_t bracket = name.find('['); bracket != std::string::npos) name.resize(bracket);
        uint32_t slot = kDefaultSampler;
        bool paired = false;
        for (const Pairing& p : pairings)
            if (p.name == name) {
                slot = p.slot;
                paired = true;
            }
        for (GLint element = 0; element < values[1]; ++element) {
            const int64_t unit = int64_t(binding) + element;
            if (unit < 0 || unit >= int64_t(kShaderResourceSlots)) {
                impl.shaderLog = "texture binding " + std::to_string(unit) + " of " + name +
                                 " is not a shader-resource slot";
                return Result::CompileFailed;
            }
            uint32_t sampler = slot;
            if (!paired && unit < int64_t(kSamplerSlots)) sampler = uint32_t(unit);
            refl->textures.push_back({uint32_t(unit), sampler});
        }
    }
    *reflection = std::move(refl);
    (void)device;
    (void)shader;
    return Result::Ok;
}

template <class T>
Result CreateStage(Device* device, DeviceImpl& impl, GLenum glStage, const char* source, size_t length, T** out)
{
    if (!out) return Result::InvalidArg;
    *out = nullptr;
    auto* made = Bridge::Make<T>(device);
    if (!made) return Result::OutOfMemory;
    Result r = BuildShader(device, impl, made, glStage, source, length, &Bridge::Program(made),
                           &Bridge::Reflection(made));
    if (!Succeeded(r)) {
        made->Release();
        return r;
    }
    *out = made;
    return Result::Ok;
}

} // namespace

Result Device::CreateVertexShader(const char* source, size_t length, VertexShader** shader)
{
    MakeCurrent();
    return CreateStage(this, *mImpl, GL_VERTEX_SHADER, source, length, shader);
}

Result Device::CreateHullShader(const char* source, size_t length, HullShader** shader)
{
    if (shader) *shader = nullptr;
    if (!mImpl->caps.tessellation) return Result::Unsupported;
    MakeCurrent();
    return CreateStage(this, *mImpl, GL_TESS_CONTROL_SHADER, source, length, shader);
}

Result Device::CreateDomainShader(const char* source, size_t length, DomainShader** shader)
{
    if (shader) *shader = nullptr;
    if (!mImpl->caps.tessellation) return Result::Unsupported;
    MakeCurrent();
    return CreateStage(this, *mImpl, GL_TESS_EVALUATION_SHADER, source, length, shader);
}

Result Device::CreatePixelShader(const char* source, size_t length, PixelShader** shader)
{
    MakeCurrent();
    return CreateStage(this, *mImpl, GL_FRAGMENT_SHADER, source, length, shader);
}

namespace {

bool SameSemantic(const std::string& input, const char* semantic, uint32_t index)
{
    const size_t n = std::strlen(semantic);
    if (input.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(input[i])) != std::toupper(static_cast<unsigned char>(semantic[i])))
            return false;
    const std::string rest = input.substr(n);
    if (rest.empty()) return index == 0;
    return rest == std::to_string(index);
}

} // namespace

Result Device::CreateInputLayout(const InputElementDesc* elements, uint32_t count, VertexShader* signature,
                                 InputLayout** layout)
{
    if (!layout) return Result::InvalidArg;
    *layout = nullptr;
    if (!signature || (count > 0 && !elements) || count > 32) return Result::InvalidArg;
    // Offsets, with Direct3D's "append" value (all ones) placing an element after the previous one.
    uint32_t offsets[32] = {};
    uint32_t slotEnd[kVertexBufferSlots] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const InputElementDesc& e = elements[i];
        const FormatInfo* info = FindFormat(e.format);
        if (!e.semanticName || e.inputSlot >= kVertexBufferSlots || !info || !info->components)
            return Result::InvalidArg;
        offsets[i] = e.alignedByteOffset == ~0u ? slotEnd[e.inputSlot] : e.alignedByteOffset;
        if (offsets[i] > 2048) return Result::InvalidArg;
        slotEnd[e.inputSlot] = offsets[i] + info->bytes;
    }
    MakeCurrent();
    const GLuint program = Bridge::Program(signature);
    GLint inputs = 0;
    glGetProgramInterfaceiv(program, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &inputs);
    auto* made = new (std::nothrow) InputLayout(this);
    if (!made) return Result::OutOfMemory;
    glCreateVertexArrays(1, &made->mVertexArray);
    for (GLint i = 0; i < inputs; ++i) {
        const GLenum prop = GL_LOCATION;
        GLint location = -1;
        glGetProgramResourceiv(program, GL_PROGRAM_INPUT, GLuint(i), 1, &prop, 1, nullptr, &location);
        if (location < 0) continue; // built-ins such as gl_VertexID
        char nameBuffer[256] = {};
        glGetProgramResourceName(program, GL_PROGRAM_INPUT, GLuint(i), sizeof(nameBuffer), nullptr, nameBuffer);
        const std::string name(nameBuffer);
        int found = -1;
        for (uint32_t e = 0; e < count && found < 0; ++e)
            if (SameSemantic(name, elements[e].semanticName, elements[e].semanticIndex)) found = int(e);
        if (found < 0) {
            mImpl->shaderLog = "no input element feeds vertex input " + name;
            made->Release();
            return Result::InvalidArg;
        }
        const InputElementDesc& e = elements[found];
        const FormatInfo* info = FindFormat(e.format);
        const GLuint vao = made->mVertexArray;
        glEnableVertexArrayAttrib(vao, GLuint(location));
        if (info->attributeKind == 2)
            glVertexArrayAttribIFormat(vao, GLuint(location), info->components, info->attributeType, offsets[found]);
        else
            glVertexArrayAttribFormat(vao, GLuint(location), info->components, info->attributeType,
                                      info->attributeKind == 1 ? GL_TRUE : GL_FALSE, offsets[found]);
        glVertexArrayAttribBinding(vao, GLuint(location), e.inputSlot);
        made->mSlotMask |= 1u << e.inputSlot;
        if (e.inputSlotClass == InputClassification::PerInstanceData) {
            made->mInstancedSlotMask |= 1u << e.inputSlot;
            made->mStepRate[e.inputSlot] = e.instanceDataStepRate ? e.instanceDataStepRate : 1;
            glVertexArrayBindingDivisor(vao, e.inputSlot, made->mStepRate[e.inputSlot]);
        }
    }
    if (TakeGLError() != GL_NO_ERROR) {
        made->Release();
        return Result::InvalidArg;
    }
    *layout = made;
    return Result::Ok;
}

} // namespace Platform::Gfx
