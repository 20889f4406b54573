#version 450 core
// The colour of every fill type (FILL_TYPE defined after the version line):
//  1 mask (only the stencil matters), 2 the fill's colour, 3 vertex colours, 5 texture 0,
//  7 vertex colour and texture 0 mixed by the texture weight, 9 the two textures mixed by it,
//  11 texture 0 at the vertices' own coordinates, 12 a glyph: the vertex colour with texture 0's
//  alpha as coverage, 13 the same over its shadow, the glyph's alpha moved and blurred. Types 4, 6, 8 and 10 are 3, 5, 7 and 9 with
//  the edge coverage applied to alpha. The colour transform follows, then the blend mode's
//  source adjustment: multiply and screen want the colour weighted by alpha, invert wants alpha
//  in the colour channels.

layout(std140, binding = 1) uniform UIFill {
    vec4 uColor;
    vec4 uMode; // x: weight colour by alpha, y: colour from alpha, z and w: texture 0 and 1 (above 0.5: a ramp, focal ratio + 2, or + 6 mixed by alpha; below -0.5: mixed by alpha)
};
layout(binding = 0) uniform sampler2D uTexture0;
layout(binding = 1) uniform sampler2D uTexture1;

layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vFactors;
layout(location = 2) in vec2 vUV0;
layout(location = 3) in vec2 vUV1;
layout(location = 4) flat in vec4 vCxMul;
layout(location = 5) flat in vec4 vCxAdd;
// Fill 13's shadow block: colour; x of row 1 set for a blurred shadow; row 2 the offset in texels
// (reversed); x of row 3 the blur radius times 18 and w the sample count of the blur.
layout(location = 6) flat in vec4 vUser[4];

layout(location = 0) out vec4 FragColor;

// A radial or focal gradient's texture is its ramp. A point P of the unit circle's square (the
// unit square scaled to -1..1) reads it at t = |P - F| / |E - F|, F the focal point (f, 0) and E
// where the ray from F through P meets the circle: P lies on the circle scaled by t about F. With
// d = P - F, t = (f d.x + sqrt((f d.x)^2 + |d|^2 (1 - f^2))) / (1 - f^2); f = 0 gives |P|. The
// sampler's addressing spreads it past the rim (pad, reflect, repeat).
float RampPosition(vec2 uv, float f)
{
    vec2 d = uv * 2.0 - 1.0 - vec2(f, 0.0);
    float k = 1.0 - f * f;
    float fd = f * d.x;
    return (fd + sqrt(max(fd * fd + dot(d, d) * k, 0.0))) / k;
}
// Textures hold plain colours: mixed as they are, the colour of a clear texel bleeds into its
// neighbours (a dark rim round the transparent edge of a smoothed bitmap, a band of a clear
// stop's colour in a ramp). Smoothing textures that may hold alpha mixes the four texels around
// the point weighted by their alpha instead. Each is read at its own centre, where the sampler
// gives it alone, so that the sampler's addressing (clamp, wrap, mirror) still applies.
vec4 Sample(sampler2D s, vec2 uv, float mode)
{
    if (mode > 0.5) uv = vec2(RampPosition(uv, mode - (mode > 4.0 ? 6.0 : 2.0)), 0.5);
    vec4 c = texture(s, uv);
    // Where the texels around are all opaque, the sampler's own mix is that mix.
    if ((mode > -0.5 && mode < 4.0) || c.a >= 1.0) return c;
    vec2 size = vec2(textureSize(s, 0));
    vec2 p = uv * size - 0.5;
    vec2 i = floor(p), f = p - i;
    vec4 t00 = texture(s, (i + vec2(0.5, 0.5)) / size), t10 = texture(s, (i + vec2(1.5, 0.5)) / size);
    vec4 t01 = texture(s, (i + vec2(0.5, 1.5)) / size), t11 = texture(s, (i + vec2(1.5, 1.5)) / size);
    vec4 w = vec4((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y);
    w *= vec4(t00.a, t10.a, t01.a, t11.a);
    float a = w.x + w.y + w.z + w.w;
    vec3 rgb = t00.rgb * w.x + t10.rgb * w.y + t01.rgb * w.z + t11.rgb * w.w;
    return vec4(a > 0.0 ? rgb / a : vec3(0.0), a);
}
vec4 Sample0(vec2 uv) { return Sample(uTexture0, uv, uMode.z); }
vec4 Sample1(vec2 uv) { return Sample(uTexture1, uv, uMode.w); }

#if FILL_TYPE == 13
float ShadowCoverage()
{
    vec2 texel = 1.0 / vec2(textureSize(uTexture0, 0));
    vec2 at = vUV0 + vUser[2].xy * texel;
    if (vUser[1].x <= 0.0) return texture(uTexture0, at).a;
    // A 3 x 3 box over the blur radius.
    vec2 step = vec2(vUser[3].x / 18.0) * texel;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += texture(uTexture0, at + vec2(x, y) * step).a;
    return sum / max(vUser[3].w, 1.0);
}
#endif

void main()
{
#if FILL_TYPE == 1
    vec4 c = vec4(1.0);
#elif FILL_TYPE == 2
    vec4 c = uColor;
#elif FILL_TYPE == 3 || FILL_TYPE == 4
    vec4 c = vColor;
#elif FILL_TYPE == 5 || FILL_TYPE == 6 || FILL_TYPE == 11
    vec4 c = Sample0(vUV0);
#elif FILL_TYPE == 12
    vec4 c = vec4(vColor.rgb, vColor.a * texture(uTexture0, vUV0).a);
#elif FILL_TYPE == 13
    vec4 g = vec4(vColor.rgb, vColor.a * texture(uTexture0, vUV0).a);
    float s = vUser[0].a * ShadowCoverage();
    float a = g.a + s * (1.0 - g.a);
    vec3 rgb = g.rgb * g.a + vUser[0].rgb * s * (1.0 - g.a);
    vec4 c = vec4(a > 0.0 ? rgb / a : vec3(0.0), a);
#elif FILL_TYPE == 7 || FILL_TYPE == 8
    vec4 c = mix(vColor, Sample0(vUV0), vFactors.y);
#else
    vec4 c = mix(Sample1(vUV1), Sample0(vUV0), vFactors.y);
#endif
    c = clamp(c * vCxMul + vCxAdd, 0.0, 1.0);
#if FILL_TYPE == 4 || FILL_TYPE == 6 || FILL_TYPE == 8 || FILL_TYPE == 10
    c.a *= vFactors.x;
#endif
    if (uMode.x > 0.5) c.rgb *= c.a;
    if (uMode.y > 0.5) c.rgb = vec3(c.a);
    FragColor = c;
}
