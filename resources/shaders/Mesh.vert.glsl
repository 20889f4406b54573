// Mesh vertices: optional skinning by up to four clusters, then world space. Group 0 also feeds
// the tessellation stages (world position unprojected when gTessellationEnabled, the clip flag and
// level-of-detail slots zero); the other groups always project.
//   SKINNED        the vertex carries BLENDINDICES and BLENDWEIGHT
//   TANGENT_FRAME  the vertex carries TANGENT and BINORMAL

layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 NORMAL;
layout(location = 2) in vec2 TEXCOORD0;
layout(location = 3) in vec2 TEXCOORD1;
layout(location = 4) in vec2 TEXCOORD2;
#if TANGENT_FRAME
layout(location = 5) in vec3 TANGENT;
layout(location = 6) in vec3 BINORMAL;
#endif
#if SKINNED
layout(location = 7) in uvec4 BLENDINDICES;
layout(location = 8) in vec4 BLENDWEIGHT;
#endif

layout(location = 0) out vec4 vPosition; // world position, clip flag in w
layout(location = 1) out vec3 vNormal;
layout(location = 2) out vec3 vTangent;
layout(location = 3) out vec3 vBinormal;
layout(location = 4) out vec4 vTexCoord01;
layout(location = 5) out vec3 vTexCoord2; // level of detail in z
#if GROUP == 0
layout(location = 6) out vec3 vTexCoord3;
layout(location = 7) out vec3 vTexCoord4;
#endif

// Cluster index 255 names no cluster.
const uint kNoCluster = 255u;

void main()
{
    vec3 position = POSITION;
    vec3 normal = NORMAL;
#if TANGENT_FRAME
    vec3 tangent = TANGENT;
    vec3 binormal = BINORMAL;
#else
    vec3 tangent = vec3(0.0);
    vec3 binormal = vec3(0.0);
#endif

#if SKINNED && GROUP != 3
    if (gDeformationsEnabled && BLENDINDICES.x != kNoCluster) {
        int count = 1;
        while (count < 4 && BLENDINDICES[count] != kNoCluster) ++count;
        if (gClusterMode == 1) {
            // Additive: each influence blends its cluster with the identity, in influence order.
            mat4 skin = mat4(1.0);
            for (int k = 0; k < count; ++k) {
                const float w = BLENDWEIGHT[k];
                if (w > 0.0) skin = skin * (w * gClusterMatrices[BLENDINDICES[k]] + (1.0 - w) * mat4(1.0));
            }
            position = (vec4(position, 1.0) * skin).xyz;
            normal = (vec4(normal, 0.0) * skin).xyz;
            tangent = (vec4(tangent, 0.0) * skin).xyz;
            binormal = (vec4(binormal, 0.0) * skin).xyz;
        } else {
            vec3 p = vec3(0.0), n = vec3(0.0), t = vec3(0.0), b = vec3(0.0);
            float sum = 0.0;
            for (int k = 0; k < count; ++k) {
                const float w = BLENDWEIGHT[k];
                if (w <= 0.0) continue;
                const mat4 cluster = gClusterMatrices[BLENDINDICES[k]];
                p += w * (vec4(position, 1.0) * cluster).xyz;
                n += w * (vec4(normal, 0.0) * cluster).xyz;
                t += w * (vec4(tangent, 0.0) * cluster).xyz;
                b += w * (vec4(binormal, 0.0) * cluster).xyz;
                sum += w;
            }
            if (abs(sum - 1.0) > 0.00001) {
                if (gClusterMode == 0 && sum > 0.0) {
                    p /= sum;
                    n /= sum;
                    t /= sum;
                    b /= sum;
                } else if (gClusterMode == 2) {
                    // Total one: what the weights leave out keeps the rest pose.
                    p += (1.0 - sum) * position;
                    n += (1.0 - sum) * normal;
                    t += (1.0 - sum) * tangent;
                    b += (1.0 - sum) * binormal;
                }
            }
            position = p;
            normal = n;
            tangent = t;
            binormal = b;
        }
    }
#endif

    const vec4 world = vec4(position, 1.0) * gWorldMatrix;
    const mat3 rotation = mat3(gWorldMatrix);
    vNormal = normalize(normal * rotation);
#if TANGENT_FRAME
    vTangent = normalize(tangent * rotation);
    vBinormal = normalize(binormal * rotation);
#else
    vTangent = vec3(0.0);
    vBinormal = vec3(0.0);
#endif
    vPosition = vec4(world.xyz, 0.0);
    vTexCoord01 = vec4(TEXCOORD0, TEXCOORD1);
    vTexCoord2 = vec3(TEXCOORD2, 0.0);
#if GROUP == 0
    vTexCoord3 = vec3(0.0);
    vTexCoord4 = vec3(0.0);
    gl_Position = gTessellationEnabled ? vec4(world.xyz, 1.0) : world * gViewProjMatrix;
#else
    gl_Position = world * gViewProjMatrix;
#endif
}
