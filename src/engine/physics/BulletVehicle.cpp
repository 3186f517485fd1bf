// The wheel pass: every wheeled body's suspension rays, springs, motor, brakes and side grip,
// worked out straight from its wheel mounts and applied as impulses on its Bullet body
// before the step. The model is the classic ray-cast car (a spring and damper along each
// suspension ray, a velocity-cancelling side impulse, motor and brake impulses along the
// rolling direction, both limited by the grip the load gives), computed without a wheel
// transform: the pose a wheel visual needs is built only when it is asked for.

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletGeometry.h"
#include "engine/physics/BulletPrefetch.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"

namespace bd {
namespace {

// Index passes over the broadphase pairs in one step; bodies moved by game code in the middle
// of the wheel pass ask for another, and past this many each body asks the broadphase itself.
constexpr int kGroundIndexPasses = 4;
// Share of the side impulse's lever along the body's up axis: below 1 it keeps a hard turn
// from rolling the car over.
constexpr btScalar kRollInfluence = 0.1f;
// Share of the sideways slip velocity that one step's side impulse takes away.
constexpr btScalar kSideDamping = 0.2f;
// The motor's share of the grip budget next to the side impulse's.
constexpr btScalar kForwardShare = 0.5f;
// A wheel off the ground keeps this share of its spin per step.
constexpr btScalar kSpinKept = 0.99f;
// Below this the suspension ray meets the surface too flat for its speed to mean much.
constexpr btScalar kFlatContact = -0.1f;

WheelCollider& WheelOf(const BulletCollider& record) { return static_cast<WheelCollider&>(*record.collider); }

void ExtendWheelBox(BulletBody& body) {
  bool first = true;
  for (const BulletCollider* w : body.wheels) {
    btVector3 top = w->connectionCS;
    btVector3 bottom = w->connectionCS + w->directionCS * w->restLength;
    btVector3 r(w->wheelRadius, w->wheelRadius, w->wheelRadius);
    btVector3 lo = top, hi = top;
    lo.setMin(bottom);
    hi.setMax(bottom);
    lo -= r;
    hi += r;
    if (first) {
      body.wheelAabbMin = lo;
      body.wheelAabbMax = hi;
      first = false;
    } else {
      body.wheelAabbMin.setMin(lo);
      body.wheelAabbMax.setMax(hi);
    }
  }
}

}  // namespace

void BulletWorld::ForgetWheelPose(BulletCollider& record) {
  if (record.isWheel) WheelOf(record).poseInternal.onBody = false;
}

void BulletWorld::RebuildVehicle(BulletBody& body) {
  body.mounts.clear();
  body.ground.clear();
  body.groundStamp = 0;
  for (size_t i = 0; i < body.wheels.size(); ++i) {
    BulletCollider& w = *body.wheels[i];
    w.wheelIndex = static_cast<int>(i);
    w.connectionCS = w.local.pose.getOrigin();
    w.rotationCS = w.local.pose.getRotation();
    const btMatrix3x3& basis = w.local.pose.getBasis();
    w.directionCS = basis * btVector3(0, -1, 0);
    w.axleCS = basis * btVector3(-1, 0, 0);
    WheelCollider& wheel = WheelOf(w);
    body.mounts.push_back({w.connectionCS, w.directionCS, w.axleCS, w.restLength, w.wheelRadius, &wheel});
    // A rebuilt wheel starts at rest, hanging at its full suspension length.
    WheelCollider::PoseInternal& pose = wheel.poseInternal;
    pose.onBody = true;
    pose.unscaledMount = w.unscaledMount;
    pose.grounded = false;
    pose.suspensionLength = w.restLength;
    pose.steering = 0.0f;
    pose.rotation = 0.0f;
    pose.deltaRotation = 0.0f;
  }
  ExtendWheelBox(body);
}

void BulletWorld::KeepGround(BulletBody& body) {
  if (!groundIndexFresh || groundIndexEdits != groundEdits) {
    if (groundIndexPasses >= kGroundIndexPasses) {
      QueryGround(body);
      return;
    }
    GroundIndex();
  }
  if (body.groundStamp != groundStamp) {
    body.ground.clear();  // no pairs: nothing near its wheels
    body.groundStamp = groundStamp;
  }
}

void BulletWorld::BeginGroundIndex() {
  ++groundStamp;
  groundIndexFresh = true;
  groundIndexEdits = groundEdits;
}

void BulletWorld::IndexPair(const btBroadphaseProxy& proxy0, const btBroadphaseProxy& proxy1) {
  const auto add = [&](const btBroadphaseProxy& self, const btBroadphaseProxy& other) {
    const auto* object = static_cast<const btCollisionObject*>(self.m_clientObject);
    if (object->getUserIndex() != kBodyObject) return;
    auto& body = *static_cast<BulletBody*>(object->getUserPointer());
    if (body.mounts.empty()) return;
    if (body.groundStamp != groundStamp) {
      body.ground.clear();
      body.groundStamp = groundStamp;
    }
    AddWheelGround(*static_cast<const btCollisionObject*>(other.m_clientObject), body);
  };
  add(proxy0, proxy1);
  add(proxy1, proxy0);
}

void BulletWorld::GroundIndex() {
  ++groundIndexPasses;
  BeginGroundIndex();
  const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    PrefetchPairsAhead(pairs, i);
    IndexPair(*pairs[i].m_pProxy0, *pairs[i].m_pProxy1);
  }
}

void BulletWorld::QueryGround(BulletBody& body) {
  btVector3 lo, hi;
  btTransformAabb(body.wheelAabbMin, body.wheelAabbMax, 0.0f, body.body->getWorldTransform(), lo, hi);
  body.groundStamp = 0;
  struct Collect : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>& found;
    explicit Collect(std::vector<const btCollisionObject*>& found) : found(found) {}
    bool process(const btBroadphaseProxy* proxy) override {
      found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
  } collect(wheelCandidates);
  wheelCandidates.clear();
  broadphase.aabbTest(lo, hi, collect);
  GatherWheelGround(wheelCandidates, body);
}

void BulletWorld::DriveWheels(BulletBody& body, float step) {
  body.step = step;
  btRigidBody& chassis = *body.body;
  KeepGround(body);
  // The ground as it stands now, once for all of this body's rays.
  wheelGround.clear();
  wheelGroundBoxes.clear();
  for (const btCollisionObject* object : body.ground) {
    ForEachSolid(*object, [&](const BulletCollider&, const ShapeGeom& geom) {
      wheelGround.push_back(geom);
      btVector3 lo, hi;
      GeomAabb(geom, lo, hi);
      wheelGroundBoxes.push_back(lo);
      wheelGroundBoxes.push_back(hi);
    });
  }

  const btTransform& pose = chassis.getWorldTransform();
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3& center = pose.getOrigin();
  const btScalar invMass = chassis.getInvMass();
  const btScalar mass = invMass > 0.0f ? 1.0f / invMass : 0.0f;
  // The impulses of all four wheels go to the body's velocities held here, with Bullet's own
  // arithmetic for an impulse at a point, and are written back once at the end.
  btVector3 linear = chassis.getLinearVelocity();
  btVector3 angular = chassis.getAngularVelocity();
  const btVector3& linearFactor = chassis.getLinearFactor();
  const btVector3& angularFactor = chassis.getAngularFactor();
  const btMatrix3x3& invInertia = chassis.getInvInertiaTensorWorld();
  const btVector3& invInertiaLocal = chassis.getInvInertiaDiagLocal();
  const auto velocityAt = [&](const btVector3& relative) { return linear + angular.cross(relative); };
  const auto push = [&](const btVector3& impulse, const btVector3& relative) {
    if (invMass == 0.0f) return;
    const btVector3 scaled = impulse * linearFactor;
    linear += scaled * invMass;
    angular += invInertia * relative.cross(scaled) * angularFactor;
  };
  const size_t count = body.mounts.size();
  wheelContacts.resize(count);
  int grounded = 0;

  // Suspension: each ray from the mount down the suspension, and the spring and damper
  // force along the ground normal from the body's speed as the step finds it.
  for (size_t i = 0; i < count; ++i) {
    const WheelMount& mount = body.mounts[i];
    const WheelCollider& wheel = *mount.wheel;
    WheelCollider::PoseInternal& state = mount.wheel->poseInternal;
    WheelContact& c = wheelContacts[i];
    c = WheelContact{};
    c.mount = pose(mount.connection);
    c.down = basis * mount.direction;
    const btScalar reach = mount.restLength + mount.radius;
    const btVector3 delta = c.down * reach;
    const btScalar length = delta.length();
    btScalar t = 0.0f;
    state.steering = glm::radians(wheel.steerAngle);
    if (!(length > 0.0f) || !SolidRay(c.mount, delta / length, length, t, c.normal)) {
      state.grounded = false;
      state.suspensionLength = mount.restLength;
      continue;
    }
    state.grounded = true;
    c.grounded = true;
    ++grounded;
    c.contact = c.mount + (delta / length) * t;
    const btScalar distance = (t / length) * reach;
    state.suspensionLength = std::clamp(distance - mount.radius, 0.0f, 2.0f * mount.restLength);
    // Where the ray meets the ground at a slant, the spring acts along the normal and the
    // speed along the ray is what compresses it; a ray nearly along the ground gets a
    // bounded lever instead.
    const btScalar facing = c.normal.dot(c.down);
    btScalar closing = 0.0f, lever = -1.0f / kFlatContact;
    if (facing < kFlatContact) {
      lever = -1.0f / facing;
      closing = c.normal.dot(velocityAt(c.contact - center)) * lever;
    }
    const btScalar spring =
        std::max(0.0f, wheel.suspensionStiffness) * (mount.restLength - state.suspensionLength) * lever;
    c.load = std::max(0.0f, (spring - std::max(0.0f, wheel.suspensionDamping) * closing) * mass);
  }
  for (size_t i = 0; i < count; ++i) {
    const WheelContact& c = wheelContacts[i];
    if (c.load > 0.0f) push(c.normal * c.load * step, c.contact - center);
  }

  // Grip: the side impulse that cancels a share of each wheel's sideways slip, the motor or
  // brake impulse along its rolling direction, both scaled down together where they ask
  // for more than the load allows.
  for (size_t i = 0; i < count; ++i) {
    WheelContact& c = wheelContacts[i];
    if (!c.grounded) continue;
    const WheelMount& mount = body.mounts[i];
    const WheelCollider& wheel = *mount.wheel;
    const WheelCollider::PoseInternal& state = mount.wheel->poseInternal;
    // The axle as the turned wheel holds it (its spin turns the wheel about the axle itself,
    // which leaves the axle where it is), laid into the ground plane; the rolling direction
    // across it.
    btVector3 axle = basis * mount.axle;
    if (state.steering != 0.0f) axle = btMatrix3x3(btQuaternion(-c.down, state.steering)) * axle;
    axle -= c.normal * axle.dot(c.normal);
    c.axle = axle.normalize();
    c.forward = c.normal.cross(c.axle);
    c.forward.normalize();
    const btVector3 relative = c.contact - center;
    const btVector3 velocity = velocityAt(relative);
    // The side impulse's effective mass: the body's resistance to a push along the axle at
    // the contact, in the body's principal frame.
    const btVector3 arm = relative.cross(c.axle);
    const btVector3 local(basis.tdotx(arm), basis.tdoty(arm), basis.tdotz(arm));
    const btScalar denominator = invMass + (invInertiaLocal * local).dot(local);
    c.sideImpulse = -kSideDamping * c.axle.dot(velocity) / denominator;
    const btScalar drive = wheel.motorTorque / mount.radius;
    if (drive != 0.0f) {
      c.forwardImpulse = drive * step;
    } else if (const btScalar brake = std::max(0.0f, wheel.brakeTorque) / mount.radius * step; brake > 0.0f) {
      // The impulse that stops the rolling, shared among the grounded wheels, at most the brake's.
      const btScalar stop = -c.forward.dot(velocity) *
                            (1.0f / chassis.computeImpulseDenominator(c.contact, c.forward)) /
                            static_cast<btScalar>(grounded);
      c.forwardImpulse = std::clamp(stop, -brake, brake);
    }
    const btScalar grip = c.load * step * std::max(0.0f, wheel.friction);
    const btScalar x = c.forwardImpulse * kForwardShare, y = c.sideImpulse;
    if (const btScalar asked = x * x + y * y; asked > grip * grip) {
      const btScalar skid = grip / std::sqrt(asked);
      if (c.sideImpulse != 0.0f) {
        c.forwardImpulse *= skid;
        c.sideImpulse *= skid;
      }
    }
  }
  const btVector3 bodyUp = basis.getColumn(1);
  for (size_t i = 0; i < count; ++i) {
    const WheelContact& c = wheelContacts[i];
    if (!c.grounded) continue;
    btVector3 relative = c.contact - center;
    if (c.forwardImpulse != 0.0f) push(c.forward * c.forwardImpulse, relative);
    if (c.sideImpulse != 0.0f) {
      relative -= bodyUp * (bodyUp.dot(relative) * (1.0f - kRollInfluence));
      push(c.axle * c.sideImpulse, relative);
    }
  }

  // Spin: a grounded wheel turns with the ground speed along the body's forward axis at its
  // mount; one in the air keeps turning, slowing down.
  const btVector3 bodyForward = basis.getColumn(2);
  for (size_t i = 0; i < count; ++i) {
    const WheelMount& mount = body.mounts[i];
    WheelCollider::PoseInternal& state = mount.wheel->poseInternal;
    const WheelContact& c = wheelContacts[i];
    if (c.grounded) {
      const btVector3 along = bodyForward - c.normal * bodyForward.dot(c.normal);
      state.deltaRotation = along.dot(velocityAt(c.mount - center)) * step / mount.radius;
    }
    state.rotation += state.deltaRotation;
    state.deltaRotation *= kSpinKept;
  }
  chassis.setLinearVelocity(linear);
  chassis.setAngularVelocity(angular);
}

btVector3 BulletWorld::WheelCenter(const BulletCollider& wheel) const {
  const BulletBody& body = *wheel.body;
  const btTransform& chassis = body.body->getWorldTransform();
  if (wheel.wheelIndex < 0) return chassis(wheel.connectionCS);
  const btScalar length = WheelOf(wheel).poseInternal.suspensionLength;
  return chassis(wheel.connectionCS) + chassis.getBasis() * (wheel.directionCS * length);
}

}  // namespace bd
