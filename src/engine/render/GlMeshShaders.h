/*
 * Turns the vertices and instances that GlMeshPass stores in textures into lit, hazed pixels, and
 * draws the sky gradient. The mesh vertex shader fetches its data by index, places and bevels the
 * vertex and passes light and colour on to the fragment shader. Outlines and the backdrop leave
 * early with vBackdrop at 1, which makes the fragment shader show their colour unlit. The texel
 * layouts have to match what the pass packs, and the uniform names what it looks up: an unknown
 * name gives location -1, which GL ignores silently. kToLight and kSkyLight stand in both mesh
 * shaders and have to stay equal.
 */
#pragma once

#include <string_view>

// The shader bodies of the 3D pass (GlMeshPass); GlProgram puts the version prelude before them.
namespace bd::shaders {

// The light that depends only on the surface (one sun, a sky-to-ground ambient) runs per
// vertex: the software rasterisers this game must run on pay for every pixel. What depends
// on the eye (a rim, a highlight, the haze) runs per pixel, as the floor and belts are single
// large faces whose corners lie far outside the view.
inline constexpr std::string_view kMeshVertex =
    R"(// Vertices are pulled from data textures rather than fed as attributes. A batch is one indexed
// draw over copies of its mesh: vertex number i is vertex (i % uVertexCount) of the mesh in
// instance (i / uVertexCount). Software rasterisers run hardware instancing instance by
// instance, which costs far more than this one plain draw.
uniform sampler2D uVertices;   // 3 texels a vertex: position+u, normal+v, bevel+paint
uniform sampler2D uInstances;  // 6 texels an instance: model matrix columns, colour, uv transform
uniform int uVertexBase;
uniform int uVertexCount;
uniform int uInstanceBase;
uniform mat4 uViewProjection;
uniform vec3 uCamera;
uniform float uBevel;
uniform float uRotationNormals;
uniform int uBackdrop;
uniform int uOutline;
out vec3 vBase;
out vec3 vLight;
out vec3 vNormal;
out vec3 vWorld;
out float vAlpha;
out float vBackdrop;
out vec2 vUv;
out vec2 vLocalUv;
const vec3 kToLight = normalize(vec3(0.38, 1.0, 0.62));
const vec3 kSun = vec3(1.0, 0.96, 0.88);
const vec3 kSkyLight = vec3(0.80, 0.86, 1.0);
const vec3 kGroundLight = vec3(0.46, 0.42, 0.40);
void main() {
  int vertex = (uVertexBase + gl_VertexID % uVertexCount) * 3;
  int instance = (uInstanceBase + gl_VertexID / uVertexCount) * 6;
  vec4 positionU = FetchTexel(uVertices, vertex);
  vec4 normalV = FetchTexel(uVertices, vertex + 1);
  vec4 bevelPaint = FetchTexel(uVertices, vertex + 2);
  vec3 aPosition = positionU.xyz;
  vec3 aNormal = normalV.xyz;
  vec2 aUv = vec2(positionU.w, normalV.w);
  vec3 aBevel = bevelPaint.xyz;
  // Paint is 1 + 0xRRGGBB, 0 for none.
  int paint = int(bevelPaint.w + 0.5) - 1;
  vec4 aPaint = paint < 0 ? vec4(0.0)
                          : vec4(float((paint >> 16) & 255), float((paint >> 8) & 255), float(paint & 255), 255.0) / 255.0;
  mat4 model = mat4(FetchTexel(uInstances, instance), FetchTexel(uInstances, instance + 1),
                    FetchTexel(uInstances, instance + 2), FetchTexel(uInstances, instance + 3));
  vec4 iColor = FetchTexel(uInstances, instance + 4);
  vec4 iUv = FetchTexel(uInstances, instance + 5);
  vec3 lengths = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
  vec3 inverse = 1.0 / max(lengths, vec3(1e-6));
  mat3 rotation = mat3(model[0].xyz * inverse.x, model[1].xyz * inverse.y, model[2].xyz * inverse.z);
  float bevel = min(uBevel, 0.3 * min(lengths.x, min(lengths.y, lengths.z)));
  vec4 world = model * vec4(aPosition, 1.0);
  world.xyz += rotation * (aBevel * bevel);
  gl_Position = uViewProjection * world;
  vUv = aUv * iUv.xy + iUv.zw;
  vLocalUv = aUv;
  vAlpha = iColor.a;
  vBase = mix(iColor.rgb, aPaint.rgb, aPaint.a);
  vWorld = world.xyz;
  vBackdrop = float(uBackdrop);
  if (uOutline == 1) {
    // An outline shell: its own colour, unlit and unhazed (the backdrop's path in the fragment).
    vBase = iColor.rgb;
    vLight = vec3(1.0);
    vNormal = vec3(0.0, 1.0, 0.0);
    vBackdrop = 1.0;
    return;
  }
  if (uBackdrop == 1) {
    // Seen from inside: the colour overhead, paling towards the horizon and below it.
    vec3 toEye = uCamera - world.xyz;
    float up = -toEye.y / max(length(toEye), 1e-4);
    vBase = mix(mix(vBase, vec3(1.0), 0.45), vBase, smoothstep(0.0, 0.55, up));
    vLight = vec3(1.0);
    vNormal = vec3(0.0, 1.0, 0.0);
    return;
  }
  // Bevelled boxes keep their chamfer angles in world space: their normals only turn.
  vec3 smoothNormal = mat3(model) * (aNormal * inverse * inverse);
  vec3 n = normalize(mix(smoothNormal, rotation * aNormal, uRotationNormals));
  vNormal = n;
  float diffuse = max(dot(n, kToLight), 0.0);
  vec3 ambient = mix(kGroundLight, kSkyLight, n.y * 0.5 + 0.5);
  vLight = ambient * 0.62 + kSun * diffuse * 0.58;
}
)";

inline constexpr std::string_view kMeshFragment = R"(in vec3 vBase;
in vec3 vLight;
in vec3 vNormal;
in vec3 vWorld;
in float vAlpha;
in float vBackdrop;
in vec2 vUv;
in vec2 vLocalUv;
uniform vec3 uCamera;
uniform int uTextured;
uniform int uShadow;
uniform sampler2D uTexture;
out vec4 fragColor;
const vec3 kToLight = normalize(vec3(0.38, 1.0, 0.62));
const vec3 kSkyLight = vec3(0.80, 0.86, 1.0);
const vec3 kFog = vec3(0.74, 0.87, 0.99);
void main() {
  if (uShadow == 1) {
    vec2 q = abs(vLocalUv - 0.5) * 2.0;
    q *= q;
    float d = sqrt(sqrt(dot(q, q)));
    fragColor = vec4(0.0, 0.0, 0.0, vAlpha * (1.0 - smoothstep(0.45, 1.0, d)));
    return;
  }
  vec3 base = vBase;
  if (uTextured == 1) base *= texture(uTexture, vUv).rgb * 2.0;
  vec3 toEye = uCamera - vWorld;
  float distance = length(toEye);
  vec3 v = toEye / max(distance, 1e-4);
  vec3 n = normalize(vNormal);
  float facing = max(dot(n, v), 0.0);
  // Cheap powers: x^32 by squaring, x^3 by hand.
  float specular = max(dot(n, normalize(kToLight + v)), 0.0);
  specular *= specular;
  specular *= specular;
  specular *= specular;
  specular *= specular;
  specular *= specular * 0.2;
  float edge = 1.0 - facing;
  // A soft fill from the eye keeps faces turned away from the sun readable.
  vec3 color = base * (vLight + vec3(facing * 0.3)) + vec3(specular) + edge * edge * edge * 0.2 * kSkyLight;
  // Haze from 30 units out, so the ground's far edge melts into the horizon.
  float far = max(distance - 30.0, 0.0);
  float haze = far * far * 0.0006;
  color = mix(color, kFog, haze / (1.0 + haze));
  color = mix(color, vBase, vBackdrop);
  fragColor = vec4(color * vAlpha, vAlpha);
}
)";

// Makes one triangle that covers the whole view from gl_VertexID alone, so no vertex data is
// needed. Ids 0, 1 and 2 give corners (0, 0), (2, 0) and (0, 2), which become clip positions (-1,
// -1), (3, -1) and (-1, 3). With z equal to w the depth is that of the far plane, so nearer
// geometry hides it in the depth test.
inline constexpr std::string_view kSkyVertex = R"(out float vHeight;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vHeight = corner.y * 0.5;
  gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

// smoothstep flattens the blend near height 0, so the lower colour gives way slowly: a height of
// 0.25 mixes in only about 16% of uTop.
inline constexpr std::string_view kSkyFragment = R"(in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
  float t = smoothstep(0.0, 1.0, clamp(vHeight, 0.0, 1.0));
  fragColor = vec4(mix(uBottom, uTop, t), 1.0);
}
)";

}  // namespace bd::shaders
