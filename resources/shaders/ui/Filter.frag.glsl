#version 450 core
// Filter passes over colours weighted by alpha (what drawing into a cleared target leaves).
// FILTER_MODE: 0 copy (with a colour transform when uParams.x is 1); 1 box blur along uParams.xy (one texel in texture coordinates) of width
// uParams.z texels; 2 shadow or glow: texture 0's blurred alpha, moved by uParams.xy, times the
// strength uParams.z, coloured with uColor and put under texture 1 (mode bits in uParams.w:
// 1 inner, 2 knockout, 4 hide the object); 3 bevel: the blurred alpha seen from both sides of the
// offset gives highlight (uColor, edges facing against the offset) and shadow (uColor2) inside
// texture 1's shape (mode bit 1), else around it; 4 colour matrix; 5 an image mixed with a copy of what lies below by a blend
// mode (uParams.y) the blend states cannot express; 6 convolution of the uParams.x x uParams.y
// image at the corner by the uParams.z x uParams.w kernel in uKernel (row by row), times
// uColor2.x (one over the divisor), plus the bias uColor2.y; uColor2.z 1 keeps each pixel's alpha,
// uColor2.w 1 takes the nearest edge pixel for those outside the image, else uColor.
// Glows and bevels take two more mode bits: 8 colours from the ramp uRamp (256 colours weighted by
// alpha, four to an element, red in the low byte) at the glow's strength, or at the bevel's
// balance of highlight (entry 0) and shadow (entry 255) around entry 128; 16 the whole area, on
// top of the object.

layout(std140, binding = 2) uniform UIFilter {
    vec4 uPos[2];
    vec4 uUV0[2];
    vec4 uUV1[2];
    vec4 uParams;
    vec4 uColor;
    vec4 uColor2;
    vec4 uMatrix[5];
    vec4 uKernel[57];
    uvec4 uRamp[64];
};
layout(binding = 0) uniform sampler2D uTexture0;
layout(binding = 1) uniform sampler2D uTexture1;

layout(location = 0) in vec2 vUV0;
layout(location = 1) in vec2 vUV1;
layout(location = 0) out vec4 FragColor;

vec4 Ramp(float v)
{
    int i = clamp(int(v * 255.0 + 0.5), 0, 255);
    return unpackUnorm4x8(uRamp[i >> 2][i & 3]);
}

void main()
{
#if FILTER_MODE == 0
    FragColor = texture(uTexture0, vUV0);
    if (uParams.x > 0.5) {
        // The block's colour transform (uMatrix[0] multipliers, uMatrix[1] added terms) acts on
        // plain colours.
        vec4 c = FragColor.a > 0.0 ? vec4(FragColor.rgb / FragColor.a, FragColor.a) : vec4(0.0);
        c = clamp(c * uMatrix[0] + uMatrix[1], 0.0, 1.0);
        FragColor = vec4(c.rgb * c.a, c.a);
    }
#elif FILTER_MODE == 1
    // Texel i covers [i - 0.5, i + 0.5]; the box covers [-width / 2, width / 2].
    float half_ = uParams.z * 0.5;
    int reach = int(ceil(half_ - 0.5));
    vec4 sum = vec4(0.0);
    for (int i = -reach; i <= reach; ++i) {
        float w = clamp(min(float(i) + 0.5, half_) - max(float(i) - 0.5, -half_), 0.0, 1.0);
        sum += w * texture(uTexture0, vUV0 + float(i) * uParams.xy);
    }
    FragColor = sum / uParams.z;
#elif FILTER_MODE == 2
    int mode = int(uParams.w + 0.5);
    vec4 src = texture(uTexture1, vUV1);
    float a = texture(uTexture0, vUV0 - uParams.xy).a;
    bool full = (mode & 16) != 0, inside = (mode & 1) != 0 && !full;
    float v = clamp((inside ? 1.0 - a : a) * uParams.z, 0.0, 1.0);
    vec4 glow = (mode & 8) != 0 ? Ramp(v) : uColor * v;
    vec4 result;
    if (full) {
        result = (mode & 6) != 0 ? glow : glow + src * (1.0 - glow.a);
    } else if (inside) {
        // Knocked out or with the object hidden, only the effect inside the shape is left.
        vec4 inner = glow * src.a;
        result = (mode & 6) != 0 ? inner : vec4(src.rgb * (1.0 - inner.a) + inner.rgb, src.a);
    } else {
        if ((mode & 2) != 0) result = glow * (1.0 - src.a);
        else if ((mode & 4) != 0) result = glow;
        else result = src + glow * (1.0 - src.a);
    }
    FragColor = result;
#elif FILTER_MODE == 3
    vec4 src = texture(uTexture1, vUV1);
    // An edge facing the light (against the offset) has the shape behind it and space before it.
    float behind = texture(uTexture0, vUV0 + uParams.xy).a;
    float before = texture(uTexture0, vUV0 - uParams.xy).a;
    int mode = int(uParams.w + 0.5);
    vec4 bevel = (mode & 8) != 0 ? Ramp(0.5 + 0.5 * clamp((before - behind) * uParams.z, -1.0, 1.0))
                                 : uColor * clamp((behind - before) * uParams.z, 0.0, 1.0) +
                                       uColor2 * clamp((before - behind) * uParams.z, 0.0, 1.0);
    if ((mode & 16) != 0) {
        FragColor = (mode & 6) != 0 ? bevel : bevel + src * (1.0 - bevel.a);
    } else if ((mode & 1) != 0) {
        bevel *= src.a;
        FragColor = (mode & 6) != 0 ? bevel : vec4(src.rgb * (1.0 - bevel.a) + bevel.rgb, src.a);
    } else {
        // An outer bevel lies around the shape, under it.
        bevel *= 1.0 - src.a;
        FragColor = (mode & 6) != 0 ? bevel : src + bevel;
    }
#elif FILTER_MODE == 5
    // The image (texture 0, under its colour transform) mixed with the copy of what lies below
    // (texture 1) by the blend mode in uParams.y, then laid over it by the image's coverage.
    vec4 s = texture(uTexture0, vUV0);
    vec4 cs = s.a > 0.0 ? vec4(s.rgb / s.a, s.a) : vec4(0.0);
    if (uParams.x > 0.5) cs = clamp(cs * uMatrix[0] + uMatrix[1], 0.0, 1.0);
    vec4 b = texture(uTexture1, vUV1);
    vec3 cb = b.a > 0.0 ? b.rgb / b.a : vec3(0.0);
    int blend = int(uParams.y + 0.5);
    vec3 mixed;
    if (blend == 5) {
        mixed = max(cs.rgb, cb);
    } else if (blend == 6) {
        mixed = min(cs.rgb, cb);
    } else if (blend == 7) {
        mixed = abs(cs.rgb - cb);
    } else {
        // Overlay is hardlight with the two colours' roles swapped.
        vec3 top = blend == 13 ? cb : cs.rgb, other = blend == 13 ? cs.rgb : cb;
        mixed = mix(2.0 * top * other, 1.0 - 2.0 * (1.0 - top) * (1.0 - other), step(0.5, top));
    }
    vec3 over = (1.0 - b.a) * cs.rgb + b.a * mixed;
    FragColor = vec4(cs.a * over + (1.0 - cs.a) * b.rgb, cs.a + b.a * (1.0 - cs.a));
#elif FILTER_MODE == 6
    ivec2 size = ivec2(uParams.xy + 0.5);
    ivec2 taps = ivec2(uParams.zw + 0.5);
    ivec2 at = ivec2(floor(vUV0 * vec2(textureSize(uTexture0, 0))));
    bool keepAlpha = uColor2.z > 0.5, clampEdges = uColor2.w > 0.5;
    vec4 outside = uColor;
    if (keepAlpha) outside = outside.a > 0.0 ? vec4(outside.rgb / outside.a, outside.a) : vec4(0.0);
    vec4 sum = vec4(0.0);
    for (int row = 0; row < taps.y; ++row) {
        for (int col = 0; col < taps.x; ++col) {
            int i = row * taps.x + col;
            float k = uKernel[i >> 2][i & 3];
            ivec2 p = at + ivec2(col - taps.x / 2, row - taps.y / 2);
            vec4 c;
            if (clampEdges) {
                c = texelFetch(uTexture0, clamp(p, ivec2(0), size - 1), 0);
            } else if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) {
                sum += k * outside;
                continue;
            } else {
                c = texelFetch(uTexture0, p, 0);
            }
            // Keeping alpha convolves plain colours; otherwise the weighted ones, so that a
            // kernel that spreads a pixel spreads its coverage with it.
            if (keepAlpha) c = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
            sum += k * c;
        }
    }
    vec4 result = clamp(sum * uColor2.x + uColor2.y, 0.0, 1.0);
    if (keepAlpha) {
        float a = texelFetch(uTexture0, at, 0).a;
        FragColor = vec4(result.rgb * a, a);
    } else {
        FragColor = vec4(min(result.rgb, vec3(result.a)), result.a);
    }
#else
    vec4 c = texture(uTexture0, vUV0);
    vec4 plain = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
    vec4 m = vec4(dot(uMatrix[0], plain), dot(uMatrix[1], plain), dot(uMatrix[2], plain), dot(uMatrix[3], plain));
    m = clamp(m + uMatrix[4], 0.0, 1.0);
    FragColor = vec4(m.rgb * m.a, m.a);
#endif
}
