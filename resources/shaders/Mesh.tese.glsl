// Points on the curved triangle: the cubic Bezier triangle of the corners, the six edge points and
// the centre point, pulled towards the flat triangle by gTessellationFlat, then moved along the
// displacement map. Other attributes are interpolated linearly.
// Direct3D's "clockwise" output keeps the winding the patch's corners have; in GL that order is
// called ccw.
layout(triangles, fractional_odd_spacing, ccw) in;

#pragma sampler(gDisplacementTexture, 0)
layout(binding = 15) uniform sampler2D gDisplacementTexture;

layout(location = 0) in vec4 hPosition[];
layout(location = 1) in vec3 hNormal[];
layout(location = 2) in vec3 hTangent[];
layout(location = 3) in vec3 hBinormal[];
layout(location = 4) in vec4 hTexCoord01[];
layout(location = 5) in vec3 hTexCoord2[];
layout(location = 6) in vec3 hTexCoord3[];
layout(location = 7) in vec3 hTexCoord4[];
layout(location = 8) patch in vec3 hCentre;

layout(location = 0) out vec4 vPosition;
layout(location = 1) out vec3 vNormal;
layout(location = 2) out vec3 vTangent;
layout(location = 3) out vec3 vBinormal;
layout(location = 4) out vec4 vTexCoord01;
layout(location = 5) out vec3 vTexCoord2;
layout(location = 6) out vec3 vTexCoord3;
layout(location = 7) out vec3 vTexCoord4;

vec3 SafeNormalize(vec3 v)
{
    const float l = length(v);
    return l > 0.0 ? v / l : vec3(0.0);
}

void main()
{
    const float u = gl_TessCoord.x, v = gl_TessCoord.y, w = gl_TessCoord.z;
    const vec3 p0 = hPosition[0].xyz, p1 = hPosition[1].xyz, p2 = hPosition[2].xyz;
    // Corner i carries the edge points of its edge towards i + 1: b01 and b10 at corner 0, etc.
    const vec3 b01 = hTexCoord3[0], b10 = hTexCoord4[0];
    const vec3 b12 = hTexCoord3[1], b21 = hTexCoord4[1];
    const vec3 b20 = hTexCoord3[2], b02 = hTexCoord4[2];
    vec3 p = p0 * u * u * u + p1 * v * v * v + p2 * w * w * w
           + 3.0 * (b01 * u * u * v + b10 * v * v * u + b12 * v * v * w + b21 * w * w * v + b20 * w * w * u + b02 * u * u * w)
           + 6.0 * hCentre * u * v * w;
    if (gTessellationFlat > 0.0) {
        const vec3 flatPoint = u * p0 + v * p1 + w * p2;
        p += gTessellationFlat * (flatPoint - p);
    }

    const vec3 n = SafeNormalize(u * hNormal[0] + v * hNormal[1] + w * hNormal[2]);
    const vec3 t = SafeNormalize(u * hTangent[0] + v * hTangent[1] + w * hTangent[2]);
    const vec3 b = SafeNormalize(u * hBinormal[0] + v * hBinormal[1] + w * hBinormal[2]);
    const vec4 uv01 = u * hTexCoord01[0] + v * hTexCoord01[1] + w * hTexCoord01[2];
    const vec2 uv2 = u * hTexCoord2[0].xy + v * hTexCoord2[1].xy + w * hTexCoord2[2].xy;

    if (gHasDisplacementTexture) {
        const vec2 uv = gDisplacementTextureCoord == 1 ? uv01.zw : (gDisplacementTextureCoord == 2 ? uv2 : uv01.xy);
        const vec3 map = textureLod(gDisplacementTexture, uv, 0.0).rgb;
        if (gDisplacementModel == 0) {
            p += n * (map.r - gDisplacementOffset) * gDisplacementHeight;
        } else {
            const vec3 d = map - vec3(gDisplacementOffset);
            const vec2 ab = gDisplacementCoordSystem != 0 ? d.yz : d.zy;
            p += (d.x * t + ab.x * b + ab.y * n) * gDisplacementHeight;
        }
    }

    vPosition = vec4(p, 0.0);
    vNormal = n;
    vTangent = t;
    vBinormal = b;
    vTexCoord01 = uv01;
    vTexCoord2 = vec3(uv2, 0.0);
    vTexCoord3 = vec3(0.0);
    vTexCoord4 = vec3(0.0);
    gl_Position = vec4(p, 1.0) * gViewProjMatrix;
}
