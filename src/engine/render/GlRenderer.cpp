/*
 * Draws one frame of the active scene and gathers its statistics. The first Render builds the GL
 * objects; DrawFrame then sets the camera values and walks the transform tree into lists of
 * meshes, shadows, labels, particles and canvases, culling and choosing detail on the way. The
 * camera must therefore be read before the walk. The interface becomes quads before the 3D pass
 * but is drawn after it, and requested screenshots are written last, from the finished
 * framebuffer. The lists point into the scene, so they hold for the current frame alone.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlFont.h"
#include "engine/render/GlMeshGeometry.h"
#include "engine/render/GlMeshPass.h"
#include "engine/render/GlOutlineShells.h"
#include "engine/render/GlQuadBatch.h"
#include "engine/render/GlScreenLayer.h"
#include "engine/render/GlScreenOccluders.h"
#include "engine/render/GlScreenshot.h"
#include "engine/render/GlUi.h"
#include "engine/render/GlWorldLabels.h"
#include "engine/render/MeshGroup.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"

#ifndef BELTDROP_BUILD_ASSET_DIR
// A relative path, so without a build definition the assets are looked up from the working
// directory.
#define BELTDROP_BUILD_ASSET_DIR "assets"
#endif

namespace bd {
namespace {

// The game font: in the assets folder beside the program when it has one, else in the
// build's assets. Its baked glyph atlas lies beside it.
std::filesystem::path FontFile() {
  const std::filesystem::path font = std::filesystem::path("fonts") / "DejaVuSans-Bold.ttf";
  std::error_code error;
  // This link to the running program is a Linux feature; where it can't be read, error is set and
  // the build's folder is used.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    std::filesystem::path beside = program.parent_path() / "assets" / font;
    if (std::filesystem::exists(beside, error)) return beside;
  }
  return std::filesystem::path(BELTDROP_BUILD_ASSET_DIR) / font;
}

using Clock = std::chrono::steady_clock;

// Meshes, shadows and particles at or below this alpha are dropped before they are queued. It is
// about half a step of an 8-bit channel (1/255 is 0.0039).
constexpr float kMinAlpha = 0.002f;
// The one material texture name that changes how a mesh is drawn; AddInstance draws other names in
// plain colour.
constexpr const char* kStripeTexture = "belt_stripes";
// Contact shadows: darkest alpha and how far they reach past the body's footprint.
constexpr float kShadowAlpha = 0.42f;
constexpr glm::vec2 kShadowSpread{1.22f, 1.12f};
// Meshes by the pixels their bounding sphere's radius spans: below the first figure the
// simple mesh, below the second the rough one, below the last none. The last is what makes a
// far car simple: its wheels and small parts go, its body stays until it is a few pixels.
constexpr std::array<float, 3> kDetailPixels = {28.0f, 8.0f, 1.5f};
// Contact shadows whose half-size spans fewer pixels than this are not drawn.
constexpr float kMinShadowPixels = 1.5f;

// What the renderer does with a component.
enum class Role : uint8_t { Other, Mesh, Group, Label, Particles, Canvas, Body, Box };

// Six planes (inside: dot(plane, point) >= 0) from a view-projection matrix.
struct Frustum {
  std::array<glm::vec4, 6> planes{};

  // A point is in view when its clip x, y and z lie between -w and w, so "x + w >= 0" is row3 +
  // row0, and so on for left, right, bottom, top, near and far. glm indexes by column first, hence
  // m[column][row] to gather a row.
  explicit Frustum(const glm::mat4& m) {
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    // Dividing by the normal's length makes dot(plane, point) a distance in world units, which
    // Sees can compare with a radius. The floor avoids a division by zero.
    for (glm::vec4& plane : planes) plane /= std::max(glm::length(glm::vec3(plane)), 1e-12f);
  }
  // Rejects a sphere only when it lies wholly behind one plane: 3 units outside is out with radius
  // 2 and in with radius 4. A big sphere near a corner of the view may pass although it is not
  // visible.
  bool Sees(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& plane : planes)
      if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
    return true;
  }
};

// A body's meshes and box colliders measured in the body's own axes, for its contact shadow.
struct Footprint {
  // The inverse times a part's world matrix gives the part in the body's axes, where the boxes
  // below are measured.
  glm::mat4 world{1.0f};
  glm::mat4 inverse{1.0f};
  // Both boxes start inside out, min above max, so the first Grow sets them wherever it lies, and
  // min.x > max.x later means that nothing was added.
  glm::vec3 meshMin{std::numeric_limits<float>::max()};
  glm::vec3 meshMax{std::numeric_limits<float>::lowest()};
  glm::vec3 shapeMin{std::numeric_limits<float>::max()};
  glm::vec3 shapeMax{std::numeric_limits<float>::lowest()};
};

// The system is borrowed from the scene, not owned; Collect refills these entries each time.
struct ParticleDraw {
  const ParticleSystem* system;
  glm::mat4 world;
};

// Half the size of a mesh before its matrix is applied: a wheel is 0.4 wide along its x axis and 1
// across, and the other kinds count as unit cubes.
glm::vec3 HalfExtents(MeshKind kind) {
  return kind == MeshKind::Wheel ? glm::vec3(0.2f, 0.5f, 0.5f) : glm::vec3(0.5f);
}

// Grows [min, max] by the box `centre` ± `half` turned and scaled by `m`.
void Grow(const glm::mat4& m, glm::vec3 centre, glm::vec3 half, glm::vec3& min, glm::vec3& max) {
  const glm::vec3 c(m * glm::vec4(centre, 1.0f));
  // Adding the absolute share of each turned half axis gives the enclosing box without visiting
  // eight corners. A half of (1, 1, 1) turned 45 degrees about y reaches 0.707 + 0.707 = 1.414
  // along x.
  const glm::vec3 e = glm::abs(glm::vec3(m[0])) * half.x + glm::abs(glm::vec3(m[1])) * half.y +
                      glm::abs(glm::vec3(m[2])) * half.z;
  min = glm::min(min, c - e);
  max = glm::max(max, c + e);
}

// The longest axis decides, so that a bounding radius still covers a mesh scaled unevenly: a scale
// of (1, 2, 3) gives 3.
float MaxScale(const glm::mat4& m) {
  return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

struct GlRenderer::State {
  explicit State(Engine& engine) : engine(engine) {}

  Engine& engine;
  // In pixels. Both sides stay at 1 or more, as the screen positions are divided by them.
  glm::ivec2 framebuffer{Camera::kDefaultWidth, Camera::kDefaultHeight};
  RenderStats stats;
  // Set by the first attempt whatever its outcome, so a failed build is not repeated and logged
  // each frame.
  bool triedResources = false;
  bool broken = false;
  std::unique_ptr<GlMeshPass> meshes;
  std::unique_ptr<GlQuadBatch> quads;
  std::unique_ptr<GlScreenOccluders> occluders;
  std::unique_ptr<GlScreenLayer> screenLayer;
  // Null when loading failed; the rest of the frame is still drawn.
  std::unique_ptr<GlFont> font;
  GLuint blankTexture = 0;  // bound as the font when there is none

  // This frame's lists, kept between frames so their storage is reused.
  MeshBuckets buckets;
  GlWorldLabels labels;
  std::vector<ParticleDraw> worldParticles, screenParticles;
  std::vector<Canvas*> canvases;
  std::vector<QuadInstance> screenQuads;  // the UI, built before the 3D pass
  TextLayout layout;
  // Keyed by the type's identity (hashing a type_index would hash its name on every lookup).
  std::unordered_map<const std::type_info*, Role> roles;
  // Names already warned about, to keep the log from filling up frame after frame.
  std::set<std::string, std::less<>> unknownTextures;

  // The view this frame is collected for.
  std::optional<Frustum> frustum;
  glm::vec3 cameraPosition{0.0f}, cameraForward{0.0f, 0.0f, 1.0f};
  float nearPlane = 0.3f;
  float pixelsPerUnit = 1.0f;  // on screen, per world unit one unit in front of the camera

  bool EnsureResources();
  void DrawFrame();
  void Collect(Scene& scene);
  void Visit(const Transform& transform, const glm::mat4& parent, Footprint* body);
  Role RoleOf(const Component& component);
  void AddMesh(const MeshRenderer& mesh, const glm::mat4& world, Footprint* body);
  void AddGroup(const MeshGroup& group, const glm::mat4& world, Footprint* body);
  // One mesh at `world`: grows its body's shadow and, when it is seen, goes in the buckets.
  void AddInstance(MeshKind kind, const glm::mat4& world, const glm::vec4& color, Footprint* body,
                   const Material* material);
  void AddShadow(const Footprint& body);
  void AddWorldParticles();
  void AddScreenParticles(std::vector<QuadInstance>& out);
  void BuildScreen(glm::vec2 size);
  void WriteScreenshots();
  GLuint FontTexture() const { return font ? font->Texture() : blankTexture; }
};

// Tries all four parts before it looks at the errors, then logs the first one and marks the
// renderer broken. The members are filled only when all four succeeded, so DrawFrame needs no null
// checks on them. A font that fails to load is not fatal.
bool GlRenderer::State::EnsureResources() {
  if (triedResources) return !broken;
  triedResources = true;
  auto meshPass = GlMeshPass::Create();
  auto quadBatch = GlQuadBatch::Create();
  auto screenOccluders = GlScreenOccluders::Create();
  auto layer = GlScreenLayer::Create();
  std::string error;
  for (const std::string* part :
       {!meshPass ? &meshPass.error() : nullptr, !quadBatch ? &quadBatch.error() : nullptr,
        !screenOccluders ? &screenOccluders.error() : nullptr, !layer ? &layer.error() : nullptr})
    if (part != nullptr && error.empty()) error = *part;
  if (!error.empty()) {
    Log::Error("RENDER: cannot draw with this GL context: {}", error);
    broken = true;
    return false;
  }
  meshes = std::move(*meshPass);
  quads = std::move(*quadBatch);
  occluders = std::move(*screenOccluders);
  screenLayer = std::move(*layer);
  const std::filesystem::path fontFile = FontFile();
  auto loaded = GlFont::Load(fontFile, std::filesystem::path(fontFile).replace_extension(".atlas"));
  if (loaded)
    font = std::move(*loaded);
  else
    Log::Error("RENDER: {}; text is not drawn", loaded.error());
  glGenTextures(1, &blankTexture);
  glBindTexture(GL_TEXTURE_2D, blankTexture);
  // The glyph shader turns a red value of 0 into distance (0 - 180) / 22.5 = -8, far outside a
  // letter.
  const uint8_t zero = 0;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
  return true;
}

// Runs the casts once for each concrete type and remembers the answer, as objects of one type
// share it. A type that matches several roles gets the first in this order.
Role GlRenderer::State::RoleOf(const Component& component) {
  const std::type_info* type = &typeid(component);
  auto found = roles.find(type);
  if (found != roles.end()) return found->second;
  Role role = Role::Other;
  if (dynamic_cast<const MeshRenderer*>(&component) != nullptr)
    role = Role::Mesh;
  else if (dynamic_cast<const MeshGroup*>(&component) != nullptr)
    role = Role::Group;
  else if (dynamic_cast<const WorldText*>(&component) != nullptr)
    role = Role::Label;
  else if (dynamic_cast<const ParticleSystem*>(&component) != nullptr)
    role = Role::Particles;
  else if (dynamic_cast<const Canvas*>(&component) != nullptr)
    role = Role::Canvas;
  else if (dynamic_cast<const Rigidbody*>(&component) != nullptr)
    role = Role::Body;
  else if (dynamic_cast<const BoxCollider*>(&component) != nullptr)
    role = Role::Box;
  roles.emplace(type, role);
  return role;
}

// Relies on the view set up by DrawFrame. Without a frustum, meshes, groups and labels are passed
// over, and just canvases and particle systems reach the lists.
void GlRenderer::State::Collect(Scene& scene) {
  buckets.Clear();
  labels.Clear();
  worldParticles.clear();
  screenParticles.clear();
  canvases.clear();
  const glm::mat4 identity(1.0f);
  for (const Transform* root : scene.Roots()) Visit(*root, identity, nullptr);
}

// Walks the tree depth first, with two passes over an object's components. The first finds a
// canvas, which ends the branch, or a body, whose footprint must exist before the second pass
// measures meshes and boxes that may be listed ahead of it. Children add to the footprint of the
// nearest body above them.
void GlRenderer::State::Visit(const Transform& transform, const glm::mat4& parent, Footprint* body) {
  const GameObject& object = transform.Owner();
  // Children are reached only through this call, so an inactive or destroyed object hides its
  // whole branch.
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  const glm::mat4 world = parent * transform.LocalMatrix();
  std::optional<Footprint> own;
  // Each component's role looked up once (a car has a dozen components): the second pass
  // reads them from here; components past the room are looked up again.
  constexpr size_t kRoomForRoles = 24;
  // Left unset on purpose: the first pass fills each slot that the second one reads.
  std::array<Role, kRoomForRoles> roleOf;
  const auto& components = object.ComponentsInternal();
  for (size_t i = 0; i < components.size(); ++i) {
    const Component& component = *components[i];
    const bool live = component.IsAlive() && component.IsEnabled();
    const Role role = live ? RoleOf(component) : Role::Other;
    if (i < kRoomForRoles) roleOf[i] = role;
    if (!live) continue;
    switch (role) {
      case Role::Canvas:
        canvases.push_back(static_cast<Canvas*>(components[i].get()));
        return;  // widgets are drawn by the UI pass
      case Role::Body:
        // A second live body on the same object shares the first one's footprint.
        if (!own) {
          own.emplace();
          own->world = world;
          own->inverse = glm::inverse(world);
        }
        break;
      default:
        break;
    }
  }
  // An object with its own body starts a new footprint, so its parts don't widen the shadow of a
  // body further up.
  Footprint* current = own ? &*own : body;
  for (size_t i = 0; i < components.size(); ++i) {
    const Component& component = *components[i];
    const Role role = i < kRoomForRoles                              ? roleOf[i]
                      : component.IsAlive() && component.IsEnabled() ? RoleOf(component)
                                                                     : Role::Other;
    if (role == Role::Other) continue;
    switch (role) {
      case Role::Mesh:
        AddMesh(static_cast<const MeshRenderer&>(component), world, current);
        break;
      case Role::Group:
        AddGroup(static_cast<const MeshGroup&>(component), world, current);
        break;
      case Role::Label: {
        const auto& text = static_cast<const WorldText&>(component);
        if (text.text.empty() || !frustum) break;
        const glm::vec3 position(world * glm::vec4(text.offset, 1.0f));
        // The size follows the mean of the x and y scales: scales of 1 and 3 double it.
        const float size =
            text.size * 0.5f * (glm::length(glm::vec3(world[0])) + glm::length(glm::vec3(world[1])));
        const float depth = glm::dot(position - cameraPosition, cameraForward);
        // The negated test drops a NaN size too. With a positive near plane, the depth test also
        // keeps the division below away from zero.
        if (!(size > 0.0f) || depth <= nearPlane) break;
        // The radius is a generous guess from the text's length: 10 characters give five times the
        // size.
        if (!frustum->Sees(position, size * (1.0f + 0.4f * static_cast<float>(text.text.size())))) break;
        labels.Add(text, position, size, depth, size * pixelsPerUnit / depth);
        break;
      }
      case Role::Particles: {
        const auto& system = static_cast<const ParticleSystem&>(component);
        if (system.ParticleCount() == 0) break;
        (system.screenSpace ? screenParticles : worldParticles).push_back({&system, world});
        break;
      }
      case Role::Box:
        // Boxes shape shadows and nothing else here, so one without a body above it is ignored, as
        // is a trigger.
        if (current != nullptr) {
          const auto& box = static_cast<const BoxCollider&>(component);
          if (!box.isTrigger)
            Grow(current->inverse * world, box.center, box.size * 0.5f, current->shapeMin, current->shapeMax);
        }
        break;
      default:
        break;
    }
  }
  for (const Transform* child : transform.Children()) Visit(*child, world, current);
  // Waits for the children, whose meshes and boxes have widened the footprint by now.
  if (own) AddShadow(*own);
}

void GlRenderer::State::AddMesh(const MeshRenderer& mesh, const glm::mat4& world, Footprint* body) {
  // AddInstance uses the frustum without a test of its own, so the check here and the one in
  // AddGroup must stay.
  if (!mesh.visible || !frustum) return;
  const Material& material = mesh.GetMaterial();
  AddInstance(mesh.mesh, world, material.color, body, &material);
}

// Parts have a colour but no material, so they get the plain look. One matrix is reused for them
// all, and a part for which PartMatrix returns false is left out.
void GlRenderer::State::AddGroup(const MeshGroup& group, const glm::mat4& world, Footprint* body) {
  if (!group.visible || !frustum) return;
  glm::mat4 model;
  for (const MeshPart& part : group.parts)
    if (group.PartMatrix(part, world, model)) AddInstance(part.mesh, model, part.color, body, nullptr);
}

void GlRenderer::State::AddInstance(MeshKind mesh, const glm::mat4& world, const glm::vec4& color,
                                    Footprint* body, const Material* material) {
  const auto kind = static_cast<size_t>(mesh);
  // The kind serves as an array index below, so a value out of range stops here.
  if (kind >= MeshBuckets::kKinds) return;
  // Done before the alpha and view tests, so a shadow doesn't shrink when some of the body's parts
  // are clear or out of view.
  if (body != nullptr && mesh != MeshKind::Plane)
    Grow(body->inverse * world, glm::vec3(0.0f), HalfExtents(mesh), body->meshMin, body->meshMax);
  // Written as a negated "greater than" so that a NaN alpha is dropped as well.
  if (!(color.a > kMinAlpha)) return;
  const glm::vec3 centre(world[3]);
  const float radius = GlMeshGeometry::BoundingRadius(static_cast<int>(kind)) * MaxScale(world);
  if (!frustum->Sees(centre, radius)) return;
  // A sphere around the camera is a backdrop and skips the choice of detail. With radius 100 the
  // camera must be within 98 units of its centre; the margin keeps it clear of the surface.
  if (mesh == MeshKind::Sphere && glm::distance(centre, cameraPosition) < radius * 0.98f) {
    buckets.backdrop[kind].push_back({world, color, glm::vec4(1.0f, 1.0f, 0.0f, 0.0f)});
    return;
  }

  const float depth = glm::dot(centre - cameraPosition, cameraForward);
  size_t detail = 0;
  // At or behind the near plane a projected size means nothing, so the full mesh is kept.
  if (depth > nearPlane) {
    // A radius of 0.5 at 1000 pixels per unit and depth 25 spans 20 pixels, below 28 but not below
    // 8, so detail is 1. At depth 400 it spans 1.25 and the mesh is dropped.
    const float pixels = radius * pixelsPerUnit / depth;
    while (detail < kDetailPixels.size() && pixels < kDetailPixels[detail]) ++detail;
    if (detail == kDetailPixels.size()) return;
  }
  MeshLook look = MeshLook::Plain;
  glm::vec4 uv(1.0f, 1.0f, 0.0f, 0.0f);
  if (material != nullptr && !material->texture.empty()) {
    if (material->texture == kStripeTexture) {
      look = MeshLook::Striped;
      const glm::vec2 offset = material->GetTextureOffset(Material::kMainTexture);
      // Keeps the fraction of the offset, so a long-scrolling belt doesn't lose float precision:
      // 12.25 becomes 0.25 and -0.25 becomes 0.75.
      uv = glm::vec4(material->textureScale, offset - glm::floor(offset));
    } else if (unknownTextures.insert(material->texture).second) {
      // The insert succeeds once for a name, and so does this warning.
      Log::Warning("RENDER: no texture named \"{}\"; drawing its plain colour", material->texture);
    }
  }
  buckets.For(mesh, detail, look, color.a < 0.999f).push_back({world, color, uv});
}

// Lays a dark rectangle at the lowest point of the body's meshes, sized by its solid boxes or,
// when it has none, by the meshes. It is built in the body's axes and so turns with the body. A
// footprint gets meshes only while there is a frustum, which is why the frustum can be used here
// unchecked.
void GlRenderer::State::AddShadow(const Footprint& body) {
  if (body.meshMin.x > body.meshMax.x) return;  // nothing drawn below this body
  const bool shaped = body.shapeMin.x <= body.shapeMax.x;
  const glm::vec3 min = shaped ? body.shapeMin : body.meshMin;
  const glm::vec3 max = shaped ? body.shapeMax : body.meshMax;
  // A body turned on its side or upside down casts no contact shadow.
  const float upright = glm::normalize(glm::vec3(body.world[1])).y;
  // The up axis has y = 1 when the body stands and 0 on its side. The shadow is full from 0.95
  // (about 18 degrees of tilt), half as dark at 0.725 (alpha 0.21) and gone at 0.5 (60 degrees).
  const float alpha = kShadowAlpha * glm::smoothstep(0.5f, 0.95f, upright);
  if (alpha <= kMinAlpha) return;
  // The lift of 0.02 keeps the shadow off a floor at the same height, where equal depths would
  // flicker.
  const glm::vec3 centre((min.x + max.x) * 0.5f, body.meshMin.y + 0.02f, (min.z + max.z) * 0.5f);
  // A footprint of 2 by 4 gives 2 * 1.22 + 0.25 = 2.69 by 4 * 1.12 + 0.25 = 4.73.
  const glm::vec2 size = glm::vec2(max.x - min.x, max.z - min.z) * kShadowSpread + 0.25f;
  const glm::mat4 model = glm::scale(glm::translate(body.world, centre), glm::vec3(size.x, 1.0f, size.y));
  const float radius = MaxScale(model) * 0.5f;
  const float depth = glm::dot(glm::vec3(model[3]) - cameraPosition, cameraForward);
  if (depth > nearPlane && radius * pixelsPerUnit / depth < kMinShadowPixels) return;
  // Tests with the full side as radius, because a square's corners lie 0.71 sides from its centre
  // and half a side would miss them.
  if (!frustum->Sees(glm::vec3(model[3]), MaxScale(model))) return;
  buckets.shadows.push_back({model, glm::vec4(0.0f, 0.0f, 0.0f, alpha), glm::vec4(1.0f, 1.0f, 0.0f, 0.0f)});
}

void GlRenderer::State::AddWorldParticles() {
  // The labels are already in this list, so the sparks blend over them.
  std::vector<QuadInstance>& out = quads->Pending();
  for (const ParticleDraw& draw : worldParticles) {
    const bool local = draw.system->simulationSpace == ParticleSimulationSpace::Local;
    for (const Particle& particle : draw.system->GetParticles()) {
      const glm::vec3 position =
          local ? glm::vec3(draw.world * glm::vec4(particle.position, 1.0f)) : particle.position;
      // Sparks fade and shrink over the last part of their life.
      const float life =
          particle.startLifetime > 0.0f ? particle.remainingLifetime / particle.startLifetime : 1.0f;
      // Full until 35% of the life is left, then falling: at 17.5% left fade is 0.5, which halves
      // the alpha and brings the size to 0.8. A particle without a start lifetime counts as new.
      const float fade = glm::smoothstep(0.0f, 0.35f, life);
      glm::vec4 color = particle.color;
      color.a *= fade;
      const float size = particle.size * (0.6f + 0.4f * fade);
      if (color.a <= kMinAlpha || !(size > 0.0f) || !frustum->Sees(position, size)) continue;
      QuadInstance quad;
      quad.anchor = glm::vec4(position, 1.0f);
      quad.rect = glm::vec4(-size * 0.5f, -size * 0.5f, size, size);
      quad.color = color;
      quad.params = glm::vec4(static_cast<float>(QuadShape::Glow), 0.0f, 0.0f, 0.0f);
      out.push_back(quad);
    }
  }
}

// Positions are pixels here, so there is no frustum test, and these coins neither fade nor shrink
// as the world's sparks do.
void GlRenderer::State::AddScreenParticles(std::vector<QuadInstance>& out) {
  for (const ParticleDraw& draw : screenParticles) {
    const bool local = draw.system->simulationSpace == ParticleSimulationSpace::Local;
    for (const Particle& particle : draw.system->GetParticles()) {
      const glm::vec2 position =
          local ? glm::vec2(draw.world * glm::vec4(particle.position, 1.0f)) : glm::vec2(particle.position);
      if (particle.color.a <= kMinAlpha || !(particle.size > 0.0f)) continue;
      QuadInstance quad;
      // A rect starts at its lower left corner: a coin of size 40 at (100, 100) starts at (80,
      // 80).
      quad.rect = glm::vec4(position - particle.size * 0.5f, particle.size, particle.size);
      quad.color = particle.color;
      quad.params = glm::vec4(static_cast<float>(QuadShape::Coin), 0.0f, 0.0f, 0.0f);
      out.push_back(quad);
    }
  }
}

void GlRenderer::State::DrawFrame() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, framebuffer.x, framebuffer.y);
  // glClear obeys the scissor test and the depth mask, so both are reset before it; otherwise
  // parts of the last frame could remain.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(GlMeshPass::kSkyBottom.r, GlMeshPass::kSkyBottom.g, GlMeshPass::kSkyBottom.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Scene* scene = engine.ActiveScene();
  if (scene == nullptr) {
    meshes->DrawSky(stats);
    return;
  }
  const glm::vec2 size(framebuffer);
  Camera* camera = Camera::Main(*scene);
  // An empty frustum tells the walk that there is no camera, so last frame's must not linger.
  frustum.reset();
  glm::mat4 viewProjection(1.0f);
  if (camera != nullptr) {
    if (camera->ViewportSize() != size) camera->SetViewportSize(size);
    const glm::mat4 projection = camera->ProjectionMatrix();
    viewProjection = projection * camera->ViewMatrix();
    // In a perspective projection this element is 1 / tan(half the vertical angle): 60 degrees
    // gives 1.732, and a height of 1000 makes that 866 pixels for one unit at depth 1.
    pixelsPerUnit = projection[1][1] * size.y * 0.5f;
    frustum.emplace(viewProjection);
    cameraPosition = camera->GetTransform().Position();
    cameraForward = camera->GetTransform().Forward();
    nearPlane = camera->nearClipPlane;
  }
  Collect(*scene);
  // Has to follow Collect, which clears the buckets.
  if (camera != nullptr) GlOutlineShells::Collect(*scene, buckets);

  // The UI first: what its opaque panels will cover is never shaded by the 3D pass.
  BuildScreen(size);
  if (camera == nullptr) meshes->DrawSky(stats);
  if (camera != nullptr) {
    // Needs the finished screen list, and comes before the meshes so that its depth is there to be
    // tested against.
    occluders->Draw(screenQuads, size, stats);
    meshes->Draw(buckets, viewProjection, cameraPosition, stats);
    const glm::vec3 right = camera->GetTransform().Right(), up = camera->GetTransform().Up();
    if (font) labels.Append(*font, viewProjection, size, quads->Pending());
    AddWorldParticles();
    // After the meshes, so that the depth test hides billboards behind solid things.
    quads->FlushWorld(viewProjection, right, up, FontTexture(), stats);
  }
  // The pending list is empty here with or without a camera, so the swap hands over the
  // interface's quads without a copy.
  std::swap(quads->Pending(), screenQuads);  // the flush empties it; its storage comes back next frame
  screenLayer->Draw(*quads, framebuffer, FontTexture(), stats);
}

void GlRenderer::State::BuildScreen(glm::vec2 size) {
  screenQuads.clear();
  // A stable sort keeps canvases of equal order in scene order, the later ones on top.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  GlUi ui(font.get(), screenQuads);
  // Screen-space particles (the coins flying to the counter) belong to the game's own layer:
  // over the canvases of order 0 and below, under the overlays above them.
  bool particlesAdded = false;
  for (Canvas* canvas : canvases) {
    // With orders -1, 0 and 5 the coins go in just before the canvas of order 5.
    if (!particlesAdded && canvas->sortingOrder > 0) {
      AddScreenParticles(screenQuads);
      particlesAdded = true;
    }
    if (canvas->ScreenSize() != size) canvas->SetScreenSize(size);
    ui.AddCanvas(*canvas);
  }
  // With no canvas above order 0 the coins end up on top.
  if (!particlesAdded) AddScreenParticles(screenQuads);
}

// Takes the requests even when drawing is impossible, so they don't pile up. The pixels are read
// once and shared by all the files.
void GlRenderer::State::WriteScreenshots() {
  std::vector<std::filesystem::path> files = engine.TakeScreenshotRequestsInternal();
  if (files.empty()) return;
  if (broken) {
    for (const auto& file : files) Log::Error("RENDER: nothing drawn, no screenshot {}", file.string());
    return;
  }
  const std::vector<uint8_t> pixels = GlScreenshot::ReadFramebuffer(framebuffer);
  for (const auto& file : files)
    if (GlScreenshot::WritePng(file, framebuffer, pixels))
      Log::Info("RENDER: screenshot saved as {}", file.string());
}

GlRenderer::GlRenderer(Engine& engine) : state(std::make_unique<State>(engine)) {
  // Until told otherwise, the framebuffer is the size the context's window started with.
  GLint viewport[4] = {0, 0, 0, 0};
  // GL sets the viewport to the window's size when a context is first made current, so a context
  // must be current here. A zero side leaves the camera's default size in place.
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] > 0 && viewport[3] > 0) state->framebuffer = glm::ivec2(viewport[2], viewport[3]);
}

GlRenderer::~GlRenderer() {
  // This texture is a bare GL name that no member frees, so the context must still be current. It
  // is 0 if no frame built the resources.
  if (state->blankTexture != 0) glDeleteTextures(1, &state->blankTexture);
}

// The time is what the CPU spent, not the GPU's drawing time, though reading pixels for a
// screenshot makes it wait for the GPU.
void GlRenderer::Render() {
  const auto start = Clock::now();
  state->stats = RenderStats{};
  if (state->EnsureResources()) state->DrawFrame();
  state->WriteScreenshots();
  state->stats.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void GlRenderer::SetFramebufferSize(glm::ivec2 pixels) {
  // A minimised window can report 0; one pixel at least keeps divisions by the size finite.
  state->framebuffer = glm::max(pixels, glm::ivec2(1));
}

glm::ivec2 GlRenderer::FramebufferSize() const { return state->framebuffer; }

RenderStats GlRenderer::LastStats() const { return state->stats; }

// Reads what the framebuffer holds now, so call it after Render and before the window swaps its
// buffers, which may leave the contents undefined.
bool GlRenderer::SaveScreenshot(const std::filesystem::path& file) {
  if (state->broken) {
    Log::Error("RENDER: nothing drawn, no screenshot {}", file.string());
    return false;
  }
  return GlScreenshot::WritePng(file, state->framebuffer, GlScreenshot::ReadFramebuffer(state->framebuffer));
}

// Counts pixels from the top left while GL counts rows from the bottom: at a height of 600, y = 0
// reads row 599. A pixel outside the frame gives all zeros.
glm::u8vec4 GlRenderer::ReadPixel(glm::ivec2 pixel) const {
  const glm::ivec2 size = state->framebuffer;
  if (pixel.x < 0 || pixel.y < 0 || pixel.x >= size.x || pixel.y >= size.y) return glm::u8vec4(0);
  glm::u8vec4 color(0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(pixel.x, size.y - 1 - pixel.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &color[0]);
  return color;
}

}  // namespace bd
