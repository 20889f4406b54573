// Curved triangles with adjacency: patches of 9 control points (the triangle's corners, then for
// each edge i the same two corners as the neighbouring triangle has them, at 3 + 2i and 4 + 2i).
// Each output corner carries the two inner control points of its edge, averaged with the
// neighbour's so that both triangles bend the shared edge alike, its clip flag and its edge's
// tessellation factor. Patches wholly outside the widened view volume are dropped.
layout(vertices = 3) out;

layout(location = 0) in vec4 vPosition[];
layout(location = 1) in vec3 vNormal[];
layout(location = 2) in vec3 vTangent[];
layout(location = 3) in vec3 vBinormal[];
layout(location = 4) in vec4 vTexCoord01[];
layout(location = 5) in vec3 vTexCoord2[];

layout(location = 0) out vec4 hPosition[];
layout(location = 1) out vec3 hNormal[];
layout(location = 2) out vec3 hTangent[];
layout(location = 3) out vec3 hBinormal[];
layout(location = 4) out vec4 hTexCoord01[];
layout(location = 5) out vec3 hTexCoord2[];
layout(location = 6) out vec3 hTexCoord3[]; // edge point next to this corner
layout(location = 7) out vec3 hTexCoord4[]; // edge point next to the following corner
layout(location = 8) patch out vec3 hCentre;

const float kMaxFactor = 32.0;

// The inner control point next to a on the edge towards b.
vec3 EdgePoint(vec3 a, vec3 b, vec3 na)
{
    return (2.0 * a + b - dot(b - a, na) * na) / 3.0;
}

bool Outside(vec3 p)
{
    const vec4 c = vec4(p, 1.0) * gViewProjMatrix;
    const float limit = c.w + gDisplacementClippingBias;
    return any(greaterThan(abs(c.xyz), vec3(limit)));
}

// At least 1. Written as a comparison so that a segment centred on the camera plane (0 / 0) gives
// 1 rather than a NaN; one behind the camera gives a negative length and so 1 as well.
float AtLeastOne(float f)
{
    return f > 1.0 ? f : 1.0;
}

float SegmentFactor(vec3 a, vec3 b)
{
    const vec4 mid = vec4(0.5 * (a + b), 1.0) * gViewProjMatrix;
    return AtLeastOne(length(b - a) * gProjMatrix[1][1] / mid.w * gViewportSize.y);
}

void main()
{
    const int i = gl_InvocationID;
    const int j = (i + 1) % 3;
    const vec3 pi = vPosition[i].xyz, pj = vPosition[j].xyz;
    const vec3 qi = vPosition[3 + 2 * i].xyz, qj = vPosition[4 + 2 * i].xyz;
    const vec3 bij = 0.5 * (EdgePoint(pi, pj, vNormal[i]) + EdgePoint(qi, qj, vNormal[3 + 2 * i]));
    const vec3 bji = 0.5 * (EdgePoint(pj, pi, vNormal[j]) + EdgePoint(qj, qi, vNormal[4 + 2 * i]));

    const bool clipped = Outside(pi) && Outside(bij) && Outside(bji);
    float factor = gTessellationFactor;
    if (gTessellationMode == 1) {
        const float sum = SegmentFactor(pi, bij) + SegmentFactor(bij, bji) + SegmentFactor(bji, pj);
        factor = AtLeastOne(sum / gTessellationFactor);
    }

    hPosition[gl_InvocationID] = vec4(pi, clipped ? 1.0 : 0.0);
    hNormal[gl_InvocationID] = vNormal[i];
    hTangent[gl_InvocationID] = vTangent[i];
    hBinormal[gl_InvocationID] = vBinormal[i];
    hTexCoord01[gl_InvocationID] = vTexCoord01[i];
    hTexCoord2[gl_InvocationID] = vec3(vTexCoord2[i].xy, factor);
    hTexCoord3[gl_InvocationID] = bij;
    hTexCoord4[gl_InvocationID] = bji;
    barrier();

    if (i == 0) {
        vec3 edges = vec3(0.0);
        for (int k = 0; k < 3; ++k) edges += hTexCoord3[k] + hTexCoord4[k];
        const vec3 e = edges / 6.0;
        const vec3 c = (vPosition[0].xyz + vPosition[1].xyz + vPosition[2].xyz) / 3.0;
        hCentre = e + 0.5 * (e - c);
        const vec3 factors = vec3(hTexCoord2[0].z, hTexCoord2[1].z, hTexCoord2[2].z);
        const bool allClipped = hPosition[0].w > 0.5 && hPosition[1].w > 0.5 && hPosition[2].w > 0.5;
        if (allClipped && Outside(hCentre)) {
            gl_TessLevelOuter[0] = gl_TessLevelOuter[1] = gl_TessLevelOuter[2] = 0.0;
            gl_TessLevelInner[0] = 0.0;
        } else {
            // Edge k lies opposite corner k: edge 0 runs from corner 1 to corner 2.
            gl_TessLevelOuter[0] = min(factors[1], kMaxFactor);
            gl_TessLevelOuter[1] = min(factors[2], kMaxFactor);
            gl_TessLevelOuter[2] = min(factors[0], kMaxFactor);
            gl_TessLevelInner[0] = min(max(factors[0], max(factors[1], factors[2])), kMaxFactor);
        }
    }
}
