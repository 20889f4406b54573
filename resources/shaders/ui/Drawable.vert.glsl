#version 450 core
// The quad of every drawable-image pass: a unit square (from the vertex number, drawn as a strip)
// placed in clip space and on up to three textures by the drawable block's rows.

layout(std140, binding = 3) uniform UIDrawable {
    vec4 uPos[2];   // unit square to clip space
    vec4 uUV[6];    // unit square to texture i's coordinates: rows 2i and 2i + 1
    vec4 uM0[4];    // colour matrices of a merge, rows for red, green, blue, alpha
    vec4 uM1[4];
    vec4 uCxMul;    // colour transform: multipliers, then added terms (1 = 255)
    vec4 uCxAdd;
    vec4 uFlags;    // see Drawable.frag.glsl
    vec4 uOpaque;   // per texture: 1 when its image keeps no alpha (read as 255)
    uvec4 uTable[256];
};

layout(location = 0) out vec2 vUV0;
layout(location = 1) out vec2 vUV1;
layout(location = 2) out vec2 vUV2;

void main()
{
    vec4 p = vec4(float(gl_VertexID & 1), float(gl_VertexID >> 1), 0.0, 1.0);
    gl_Position = vec4(dot(uPos[0], p), dot(uPos[1], p), 0.0, 1.0);
    vUV0 = vec2(dot(uUV[0], p), dot(uUV[1], p));
    vUV1 = vec2(dot(uUV[2], p), dot(uUV[3], p));
    vUV2 = vec2(dot(uUV[4], p), dot(uUV[5], p));
}
