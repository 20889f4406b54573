#version 450 core
// The quad of every filter pass: a unit square (from the vertex number, drawn as a strip) placed
// in clip space and on the textures by the filter block's rows.

layout(std140, binding = 2) uniform UIFilter {
    vec4 uPos[2];    // unit square to clip space
    vec4 uUV0[2];    // unit square to texture 0's coordinates
    vec4 uUV1[2];    // unit square to texture 1's coordinates
    vec4 uParams;    // per mode, see Filter.frag.glsl
    vec4 uColor;     // colours with alpha already applied
    vec4 uColor2;
    vec4 uMatrix[5]; // colour matrix rows for red, green, blue, alpha, then the added terms
    vec4 uKernel[57]; // a convolution's kernel, four values to an entry
};

layout(location = 0) out vec2 vUV0;
layout(location = 1) out vec2 vUV1;

void main()
{
    vec4 p = vec4(float(gl_VertexID & 1), float(gl_VertexID >> 1), 0.0, 1.0);
    gl_Position = vec4(dot(uPos[0], p), dot(uPos[1], p), 0.0, 1.0);
    vUV0 = vec2(dot(uUV0[0], p), dot(uUV0[1], p));
    vUV1 = vec2(dot(uUV1[0], p), dot(uUV1[1], p));
}
