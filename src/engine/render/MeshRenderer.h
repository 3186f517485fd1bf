#pragma once

#include <map>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

/// The procedural meshes the renderer can draw, each of unit size about the object's origin
/// (scale the Transform for other sizes): a 1 x 1 x 1 box; a cylinder and a capsule of
/// diameter 1 and height 1 (caps included) along Y; a sphere of diameter 1; a 1 x 1 plane
/// in XZ facing +Y; a wheel, a cylinder of diameter 1 and width 0.4 along X.
enum class MeshKind { Box, Cylinder, Sphere, Capsule, Plane, Wheel };

/// How a surface is drawn: a colour, an optional named texture and per-texture offsets.
class Material {
 public:
  /// The name the main texture's offset goes by.
  static constexpr std::string_view kMainTexture = "_MainTex";

  /// RGBA, each 0..1; multiplies the texture.
  glm::vec4 color{1.0f};
  /// Name of a procedural texture the renderer knows; empty draws the plain colour.
  std::string texture;
  /// Texture repeats across the surface, per axis.
  glm::vec2 textureScale{1.0f};

  /// Shifts texture `name` by `offset`, in texture sizes (the texture repeats, so whole
  /// numbers look the same as 0). Non-finite offsets are logged ("RENDER: ...") and ignored.
  void SetTextureOffset(std::string_view name, glm::vec2 offset);
  /// The offset of texture `name`; (0, 0) when never set.
  glm::vec2 GetTextureOffset(std::string_view name) const;

 private:
  std::map<std::string, glm::vec2, std::less<>> offsets;
};

/// Draws a procedural mesh with its own material at the object's Transform. Data only for
/// now: the renderer reads it; headless runs ignore it.
class MeshRenderer : public Component {
 public:
  MeshKind mesh = MeshKind::Box;
  /// False hides the mesh while the component keeps running.
  bool visible = true;

  /// This renderer's own material; changing it changes no other renderer.
  Material& GetMaterial() { return material; }
  const Material& GetMaterial() const { return material; }
  /// Shorthand for the material colour.
  void SetColor(const glm::vec4& color) { material.color = color; }

  /// Whether the renderer draws it: visible, enabled and on an active object.
  bool IsDrawn() const { return visible && IsActiveAndEnabled(); }

 private:
  Material material;
};

}  // namespace bd
