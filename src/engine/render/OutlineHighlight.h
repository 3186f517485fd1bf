#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

class GameObject;
class Scene;

/// The look of an outline: its colour and how far it reaches past the meshes.
struct HighlightProfile {
  /// RGBA, each 0..1.
  glm::vec4 color{1.0f, 0.86f, 0.16f, 1.0f};
  /// World units the outline stands out from every mesh surface; at least 0.
  float width = 0.08f;
};

/// Draws an outline in the profile's colour around every mesh of its object and the objects
/// below it. A profile is set first and then loaded; the loaded one is what is drawn, so a
/// profile can be prepared without changing the look. Headless runs keep the same state and
/// draw nothing.
///
/// The engine has no way to take a component off an object, so "removing" the effect switches
/// it off and disables the component; `AddTo` brings the same component back.
class OutlineHighlight : public Component {
 public:
  /// The object's effect, enabled (and switched off until `SetHighlighted`); made when the
  /// object has none.
  static OutlineHighlight& AddTo(GameObject& object);
  /// Switches the object's effect off and disables it; false when the object has no enabled effect.
  static bool RemoveFrom(GameObject& object);
  /// The object's enabled effect, or null when it has none (or it was removed).
  static OutlineHighlight* Find(const GameObject& object);

  OutlineHighlight() = default;
  ~OutlineHighlight() override;

  /// The profile `LoadProfile` will take in; the drawn look does not change yet.
  void SetProfile(const HighlightProfile& profile) { pending = profile; }
  const HighlightProfile& GetProfile() const { return pending; }
  /// Takes in the set profile: colour channels clamped to 0..1, a negative width read as 0.
  /// A non-finite colour or width is logged ("OUTLINE: ...") and keeps the loaded profile.
  void LoadProfile();
  /// The profile that is drawn.
  const HighlightProfile& LoadedProfile() const { return loaded; }

  /// Switches the outline on or off.
  void SetHighlighted(bool on) { highlighted = on; }
  bool IsHighlighted() const { return highlighted; }
  /// Whether the renderer draws it: switched on, enabled, on an active object, visible colour.
  bool IsDrawn() const;

  /// Every effect of `scene` that is drawn now, in the order they were enabled.
  static std::vector<const OutlineHighlight*> DrawnIn(const Scene& scene);

  void OnEnable() override;
  void OnDisable() override;

 private:
  HighlightProfile pending;
  HighlightProfile loaded;
  bool highlighted = false;

  // Enabled effects of every scene (engine bookkeeping, main thread only).
  inline static std::vector<OutlineHighlight*> enabledHighlights;
};

}  // namespace bd
