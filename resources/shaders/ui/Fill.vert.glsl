#version 450 core
// The vertex stage of every fill. Compiled once per fill type and batch mode, with FILL_TYPE
// (1 to 13) and BATCH_MODE (0 one mesh, 1 merged meshes picked by the batch byte, 2 instances)
// defined after the version line. Each mesh of a draw has four position rows (vertex to clip
// space; under a 3D matrix the fourth row gives w, so the perspective divide and the
// interpolation of every output follow the projection), four texture rows
// (two per texture), its colour transform and four rows of its matrix handle's user data in the
// batch block. Types 11 to 13 read float positions with their own texture coordinates; 12 and 13
// (text glyphs) also a colour per vertex.

layout(std140, binding = 0) uniform UIBatch {
    vec4 uPosition[96];
    vec4 uTexture[96];
    vec4 uCxMul[24];
    vec4 uCxAdd[24];
    vec4 uUser[96];
};

#if FILL_TYPE >= 11
layout(location = 0) in vec2 POSITION;
layout(location = 1) in vec2 POSITION1; // texture coordinates
#else
layout(location = 0) in ivec2 POSITION;
#endif
#if (FILL_TYPE >= 3 && FILL_TYPE <= 10) || FILL_TYPE >= 12
layout(location = 2) in vec4 COLOR;
#endif
#if FILL_TYPE >= 3 && FILL_TYPE <= 10
layout(location = 3) in vec2 COLOR1; // edge coverage, texture weight
#endif
#if BATCH_MODE == 1
layout(location = 4) in uint BATCH;
#endif

layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vFactors;
layout(location = 2) out vec2 vUV0;
layout(location = 3) out vec2 vUV1;
layout(location = 4) flat out vec4 vCxMul;
layout(location = 5) flat out vec4 vCxAdd;
layout(location = 6) flat out vec4 vUser[4];

void main()
{
#if BATCH_MODE == 1
    int m = int(BATCH);
#elif BATCH_MODE == 2
    int m = gl_InstanceID;
#else
    int m = 0;
#endif
    vec4 p = vec4(vec2(POSITION), 0.0, 1.0);
    gl_Position = vec4(dot(uPosition[4 * m], p), dot(uPosition[4 * m + 1], p), dot(uPosition[4 * m + 2], p),
                       dot(uPosition[4 * m + 3], p));
#if FILL_TYPE >= 3 && FILL_TYPE <= 10
    vColor = COLOR;
    vFactors = COLOR1;
#elif FILL_TYPE >= 12
    vColor = COLOR;
    vFactors = vec2(1.0);
#else
    vColor = vec4(1.0);
    vFactors = vec2(1.0);
#endif
#if FILL_TYPE >= 11
    vUV0 = POSITION1;
#else
    vUV0 = vec2(dot(uTexture[4 * m], p), dot(uTexture[4 * m + 1], p));
#endif
    vUV1 = vec2(dot(uTexture[4 * m + 2], p), dot(uTexture[4 * m + 3], p));
    vCxMul = uCxMul[m];
    vCxAdd = uCxAdd[m];
    for (int i = 0; i < 4; ++i) vUser[i] = uUser[4 * m + i];
}
