#version 450 core
// Drawable-image passes over plain (not alpha-weighted) colours, working on the bytes the CPU
// paths work on so that both give the same pixels. DRAWABLE_MODE: 0 copy of texture 0; 1 colour
// transform of texture 0; 2 comparison of textures 0 and 1; 3 merge: texture 0 x uM0 + texture 1
// x uM1; 4 copy pixels: texture 1 over texture 0 (the destination), with texture 2's alpha when
// uFlags.z is set (uFlags.x merge alpha, uFlags.y destination keeps alpha); 5 palette map of
// texture 0 through uTable (four tables of 256 ARGB words, channels in uFlags.z); 6 texture 0's
// colours weighted by its alpha; 7 the weighting undone (a clear texel has no colour left). A
// texture of an image that keeps no alpha (uOpaque) is read with alpha 255, as the CPU paths read it.

layout(std140, binding = 3) uniform UIDrawable {
    vec4 uPos[2];
    vec4 uUV[6];
    vec4 uM0[4];
    vec4 uM1[4];
    vec4 uCxMul;
    vec4 uCxAdd;
    vec4 uFlags;
    vec4 uOpaque;
    uvec4 uTable[256];
};
layout(binding = 0) uniform sampler2D uTexture0;
layout(binding = 1) uniform sampler2D uTexture1;
layout(binding = 2) uniform sampler2D uTexture2;

layout(location = 0) in vec2 vUV0;
layout(location = 1) in vec2 vUV1;
layout(location = 2) in vec2 vUV2;
layout(location = 0) out vec4 FragColor;

uvec4 Bytes(vec4 c) { return uvec4(clamp(floor(c * 255.0 + 0.5), 0.0, 255.0)); }
vec4 Read0() { vec4 c = texture(uTexture0, vUV0); return uOpaque.x != 0.0 ? vec4(c.rgb, 1.0) : c; }
vec4 Read1() { vec4 c = texture(uTexture1, vUV1); return uOpaque.y != 0.0 ? vec4(c.rgb, 1.0) : c; }
vec4 Read2() { vec4 c = texture(uTexture2, vUV2); return uOpaque.z != 0.0 ? vec4(c.rgb, 1.0) : c; }
vec4 FromBytes(uvec4 b) { return vec4(b) / 255.0; }
uint Word(uvec4 b) { return b.a << 24 | b.r << 16 | b.g << 8 | b.b; }
uvec4 FromWord(uint w) { return uvec4((w >> 16) & 255u, (w >> 8) & 255u, w & 255u, w >> 24); }

void main()
{
#if DRAWABLE_MODE == 0
    FragColor = Read0();
#elif DRAWABLE_MODE == 1
    vec4 c = vec4(Bytes(Read0())) / 255.0;
    vec4 r = (uCxAdd + c * uCxMul) * 256.0;
    FragColor = clamp(floor(r), 0.0, 255.0) / 255.0;
#elif DRAWABLE_MODE == 2
    uvec4 a = Bytes(Read0()), b = Bytes(Read1());
    uvec4 d;
    if (all(equal(a.rgb, b.rgb)) && a.a != b.a) d = uvec4(255u, 255u, 255u, (a.a - b.a) & 255u);
    else d = uvec4((a.rgb - b.rgb) & 255u, 255u);
    FragColor = FromBytes(d);
#elif DRAWABLE_MODE == 3
    vec4 c0 = Read0(), c1 = Read1();
    vec4 m = vec4(dot(uM0[0], c0) + dot(uM1[0], c1), dot(uM0[1], c0) + dot(uM1[1], c1),
                  dot(uM0[2], c0) + dot(uM1[2], c1), dot(uM0[3], c0) + dot(uM1[3], c1));
    FragColor = clamp(m, 0.0, 1.0);
#elif DRAWABLE_MODE == 4
    uvec4 d = Bytes(Read0()), s = Bytes(Read1());
    uint m = uFlags.z != 0.0 ? Bytes(Read2()).a + 1u : 256u;
    uint u = (s.a * m) >> 8;
    uint v = u;
    if (uFlags.x != 0.0) v = uint(float(d.a) / 255.0 * float(255u - u) + float(u));
    if (uFlags.y == 0.0) v = 255u;
    if (u == 0u && v == 0u) {
        FragColor = vec4(0.0);
        return;
    }
    float t = float(u) / float(v);
    vec3 rgb = min(floor((vec3(s.rgb) - vec3(d.rgb)) * t + vec3(d.rgb) + 0.5), 255.0);
    FragColor = vec4(rgb, float(v)) / 255.0;
#elif DRAWABLE_MODE == 5
    uvec4 p = Bytes(Read0());
    uint channels = uint(uFlags.z + 0.5);
    const uint shifts[4] = uint[4](16u, 8u, 0u, 24u);
    uint sum = 0u;
    for (int k = 0; k < 4; ++k) {
        uint b = p[k];
        uint i = uint(k) * 256u + b;
        sum += (channels & (1u << uint(k))) != 0u ? uTable[i >> 2][i & 3u] : b << shifts[k];
    }
    FragColor = FromBytes(FromWord(sum));
#elif DRAWABLE_MODE == 6
    vec4 c = Read0();
    FragColor = vec4(c.rgb * c.a, c.a);
#else
    vec4 c = Read0();
    FragColor = c.a > 0.0 ? vec4(min(c.rgb / c.a, 1.0), c.a) : vec4(0.0);
#endif
}
