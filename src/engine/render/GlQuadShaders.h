/*
 * Turns quad records and rects into pixels without vertex attributes: the vertex shaders work out
 * rect and corner from gl_VertexID, so vertex 8 is corner 2 of quad 1. The quad pair unpacks seven
 * texels, places the corner either on the camera's plane or in pixels, and picks what to paint by
 * params.x, with premultiplied colour as the result. The texel order has to stay that of
 * QuadInstance's fields, because the two sides agree by position alone. The occluder vertex shader
 * places rects by the same pixel rule, so its rects line up with the screen quads they stand for.
 */
#pragma once

#include <string_view>

// The shader bodies of the screen's quads (GlQuadBatch), of the depth the opaque ones write
// first (GlScreenOccluders) and of laying a kept picture of them over the frame
// (GlScreenLayer); GlProgram puts the version prelude before them.
namespace bd::shaders {

// Quads are pulled from a data texture, seven texels each, six vertices each: one plain
// draw for them all, which software rasterisers run far faster than instancing.
inline constexpr std::string_view kQuadVertex = R"(uniform sampler2D uQuads;
uniform int uBillboard;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vSize;
out vec2 vUv;
out vec4 vColor;
out vec4 vColor2;
out vec4 vParams;
out vec2 vPixel;
flat out vec4 vClip;
const vec2 kCorners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
void main() {
  int quad = (gl_VertexID / 6) * 7;
  vec2 aCorner = kCorners[gl_VertexID % 6];
  vec4 iAnchor = FetchTexel(uQuads, quad);
  vec4 iRect = FetchTexel(uQuads, quad + 1);
  vec4 iUv = FetchTexel(uQuads, quad + 2);
  vec4 iColor = FetchTexel(uQuads, quad + 3);
  vec4 iColor2 = FetchTexel(uQuads, quad + 4);
  vec4 iParams = FetchTexel(uQuads, quad + 5);
  vClip = FetchTexel(uQuads, quad + 6);
  vec2 local = iRect.xy + aCorner * iRect.zw;
  if (uBillboard == 1) {
    vec3 world = iAnchor.xyz + uRight * local.x + uUp * local.y;
    gl_Position = uViewProjection * vec4(world, 1.0);
  } else {
    gl_Position = vec4(local / uScreen * 2.0 - 1.0, 0.0, 1.0);
  }
  vLocal = aCorner * iRect.zw;
  vSize = iRect.zw;
  vUv = mix(iUv.xy, iUv.zw, aCorner);
  vColor = iColor;
  vColor2 = iColor2;
  vParams = iParams;
  vPixel = local;
}
)";

// Most shapes are signed distances, negative inside, which Cover turns into alpha: 0 gives 0.5 and
// half a pixel inside gives 1. The coordinate p is scaled by the shorter side, so on a 200 by 100
// quad x runs from -2 to 2. A partial fill starts at the top and runs clockwise, as atan(x, y) is
// 0 straight up and a quarter turn to the right; color2.x of 0.5 keeps the right half. For glyphs
// a font value of 180 of 255 is distance 0 and 202.5 is 1. Icon numbers without a branch of their
// own become a disc.
inline constexpr std::string_view kQuadFragment = R"(in vec2 vLocal;
in vec2 vSize;
in vec2 vUv;
in vec4 vColor;
in vec4 vColor2;
in vec4 vParams;
in vec2 vPixel;
flat in vec4 vClip;
uniform sampler2D uFont;
out vec4 fragColor;
const float kPi = 3.14159265;

float RoundRect(vec2 p, vec2 halfSize, float radius) {
  vec2 q = abs(p) - halfSize + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
float Segment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
// Coverage of the inside (d < 0) with a one-pixel soft edge.
float Cover(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0); }
vec4 Premultiply(vec3 rgb, float a) { return vec4(rgb * a, a); }

// p in -1..1 across the quad, +y up.
vec4 Coin(vec2 p) {
  float r = length(p);
  float body = Cover(r - 0.98);
  vec3 face = vColor.rgb;
  vec3 rim = face * vec3(0.78, 0.62, 0.40);
  vec3 color = mix(face, rim, smoothstep(0.74, 0.80, r));
  // An embossed inner ring and a shine on the upper left.
  color = mix(color, face * 0.82, (1.0 - smoothstep(0.0, 0.05, abs(r - 0.62))) * 0.8);
  color += vec3(0.35) * (1.0 - smoothstep(0.0, 0.55, length(p - vec2(-0.32, 0.36))));
  float square = Cover(abs(p.x) - 0.1) * Cover(abs(p.y) - 0.34) * (1.0 - step(0.74, r));
  color = mix(color, rim, square * 0.75);
  return Premultiply(clamp(color, 0.0, 1.0), body * vColor.a);
}

float Icon(int icon, vec2 p) {
  if (icon == 1 || icon == 2) {
    float s = icon == 1 ? 1.0 : -1.0;
    float d = min(Segment(p, vec2(0.25 * s, 0.55), vec2(-0.3 * s, 0.0)), Segment(p, vec2(-0.3 * s, 0.0), vec2(0.25 * s, -0.55)));
    return d - 0.17;
  }
  if (icon == 3) {
    float body = RoundRect(p - vec2(0.0, -0.25), vec2(0.58, 0.45), 0.12);
    float shackle = abs(length(p - vec2(0.0, 0.2)) - 0.34) - 0.1;
    shackle = max(shackle, -(p.y - 0.2));
    float keyhole = length(p - vec2(0.0, -0.2)) - 0.1;
    return max(min(body, shackle), -keyhole);
  }
  if (icon == 6) return abs(length(p) - 0.78) - 0.14;
  if (icon == 7 || icon == 8) {
    float s = icon == 7 ? 1.0 : -1.0;
    float d = min(Segment(p, vec2(-0.55, 0.25 * s), vec2(0.0, -0.3 * s)), Segment(p, vec2(0.0, -0.3 * s), vec2(0.55, 0.25 * s)));
    return d - 0.17;
  }
  return length(p) - 0.95;
}

// A toy car seen from the side, facing right, in its paint colour: glass, dark tyres, grey hubs.
vec4 CarIcon(vec2 p) {
  vec2 w1 = p - vec2(-0.50, -0.36), w2 = p - vec2(0.52, -0.36);
  float wheelDist = min(length(w1), length(w2));
  float body = RoundRect(p - vec2(0.0, -0.08), vec2(0.94, 0.24), 0.14);
  float cabin = RoundRect(p - vec2(-0.10, 0.26), vec2(0.50, 0.22), 0.17);
  float shape = max(min(body, cabin), -(wheelDist - 0.27));
  float glass = RoundRect(p - vec2(-0.10, 0.27), vec2(0.40, 0.13), 0.08);
  glass = max(glass, -(abs(p.x + 0.08) - 0.035));
  float wheel = wheelDist - 0.22;
  float hub = wheelDist - 0.09;
  vec3 color = vColor.rgb * (1.0 + 0.18 * p.y);
  color = mix(color, vec3(0.78, 0.90, 1.0), Cover(glass));
  color = mix(color, vec3(0.12, 0.12, 0.14), Cover(wheel));
  color = mix(color, vec3(0.72, 0.74, 0.78), Cover(hub));
  float a = max(Cover(shape), Cover(wheel));
  return Premultiply(clamp(color, 0.0, 1.0), a * vColor.a);
}

vec4 Shade() {
  int shape = int(vParams.x + 0.5);
  vec2 centred = vLocal - vSize * 0.5;
  vec2 p = centred / (0.5 * min(vSize.x, vSize.y));
  if (shape == 0) {
    float d = RoundRect(centred, vSize * 0.5 - vColor2.y, vParams.y);
    // Along the diagonal from a rect's bottom-left corner the distance is level in both
    // directions, so fwidth is exactly 0 there; dividing by 0 is undefined in GLSL and some
    // GPUs (SwiftShader) give NaN, which dropped a full-screen dim along that line.
    float width = max(vParams.z, max(fwidth(d), 1e-4));
    float a = clamp(0.5 - d / width, 0.0, 1.0);
    if (vColor2.x < 0.999) {
      float turn = atan(centred.x, centred.y) / (2.0 * kPi);
      if (fract(turn + 1.0) > vColor2.x) a = 0.0;
    }
    float shade = 1.0 + vParams.w * (vLocal.y / max(vSize.y, 1e-4) - 0.5);
    fragColor = Premultiply(clamp(vColor.rgb * shade, 0.0, 1.0), a * vColor.a);
  } else if (shape == 1) {
    float dist = (texture(uFont, vUv).r * 255.0 - 180.0) / 22.5;
    float width = max(fwidth(dist), 1e-3) + vParams.y;
    float fill = clamp(dist / width + 0.5, 0.0, 1.0);
    float outer = clamp((dist + vParams.z) / width + 0.5, 0.0, 1.0);
    vec3 rgb = vColor.rgb * vColor.a * fill + vColor2.rgb * vColor2.a * (1.0 - fill);
    float a = vColor.a * fill + vColor2.a * (1.0 - fill);
    fragColor = vec4(rgb, a) * outer;
  } else if (shape == 2) {
    fragColor = Coin(p);
  } else if (shape == 3) {
    float r = length(p);
    float a = pow(1.0 - smoothstep(0.0, 1.0, r), 1.6) * vColor.a;
    fragColor = Premultiply(min(vColor.rgb * (1.0 + 0.6 * (1.0 - r)), vec3(1.0)), a);
  } else {
    int icon = int(vParams.y + 0.5);
    if (icon == 4) {
      fragColor = Coin(p);
    } else if (icon == 5) {
      fragColor = CarIcon(p);
    } else {
      fragColor = Premultiply(vColor.rgb, Cover(Icon(icon, p)) * vColor.a);
    }
  }
  return fragColor;
}

void main() {
  // The clip is applied by coverage, not discard, so the derivatives above stay defined.
  vec4 color = Shade();
  float inside = step(vClip.x, vPixel.x) * step(vClip.y, vPixel.y) * step(vPixel.x, vClip.z) * step(vPixel.y, vClip.w);
  fragColor = color * inside;
}
)";

// Up to 16 rects (pixels: x, y, width, height from the bottom-left), six vertices each, at
// the near plane; nothing but depth is written.
inline constexpr std::string_view kOccluderVertex = R"(uniform vec4 uRects[16];
uniform vec2 uScreen;
const vec2 kCorners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
void main() {
  vec4 rect = uRects[gl_VertexID / 6];
  vec2 pixel = rect.xy + kCorners[gl_VertexID % 6] * rect.zw;
  gl_Position = vec4(pixel / uScreen * 2.0 - 1.0, -1.0, 1.0);
}
)";

// The colour is a mere filler, since what counts is the depth, which comes from the vertex
// position. With GL's usual depth range a z of -1 becomes depth 0, the nearest there is, so a
// depth test can turn away 3D fragments drawn later under these rects before they are shaded.
inline constexpr std::string_view kOccluderFragment = R"(out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// The screen's quads drawn earlier into a texture of the framebuffer's size, laid over the
// frame again (premultiplied) through the occluder vertex shader's rects.
inline constexpr std::string_view kLayerFragment = R"(uniform sampler2D uLayer;
out vec4 fragColor;
void main() { fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0); }
)";

}  // namespace bd::shaders
