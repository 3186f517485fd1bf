#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"

namespace bd {
namespace {

WheelCollider& WheelOf(const BulletCollider& record) { return static_cast<WheelCollider&>(*record.collider); }

// Copies the wheel's state as the vehicle holds it now to the wheel component.
void KeepPose(WheelCollider& wheel, const btWheelInfo& info) {
  WheelCollider::PoseInternal& pose = wheel.poseInternal;
  pose.onBody = true;
  pose.suspensionLength = info.m_raycastInfo.m_suspensionLength;
  pose.steering = info.m_steering;
  pose.rotation = info.m_rotation;
}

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

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  btScalar fraction;
  btVector3 point, normal;
  if (!world.SolidRay(from, to, fraction, point, normal)) return nullptr;
  result.m_hitPointInWorld = point;
  result.m_hitNormalInWorld = normal;
  result.m_distFraction = fraction;
  // The vehicle only tests the result for null: any non-null object means ground.
  return const_cast<btCollisionObject*>(self);
}

void BulletWorld::ForgetWheelPose(BulletCollider& record) {
  if (record.isWheel) WheelOf(record).poseInternal.onBody = false;
}

void BulletWorld::RebuildVehicle(BulletBody& body) {
  body.vehicle.reset();
  body.raycaster.reset();
  body.wheelColliders.clear();
  if (body.wheels.empty()) return;
  body.raycaster = std::make_unique<WheelRaycaster>(*this, body.body.get());
  btRaycastVehicle::btVehicleTuning tuning;
  body.vehicle = std::make_unique<btRaycastVehicle>(tuning, body.body.get(), body.raycaster.get());
  body.vehicle->setCoordinateSystem(0, 1, 2);  // X right, Y up, Z forward
  for (size_t i = 0; i < body.wheels.size(); ++i) {
    BulletCollider& w = *body.wheels[i];
    w.wheelIndex = static_cast<int>(i);
    w.connectionCS = w.local.pose.getOrigin();
    w.rotationCS = w.local.pose.getRotation();
    const btMatrix3x3& basis = w.local.pose.getBasis();
    w.directionCS = basis * btVector3(0, -1, 0);
    w.axleCS = basis * btVector3(-1, 0, 0);
    btWheelInfo& info = body.vehicle->addWheel(w.connectionCS, w.directionCS, w.axleCS, w.restLength,
                                               w.wheelRadius, tuning, false);
    info.m_maxSuspensionForce = BT_LARGE_FLOAT;
    info.m_maxSuspensionTravelCm = w.restLength * 100.0f;
    info.m_rollInfluence = 0.1f;
  }
  body.vehicle->resetSuspension();
  for (const BulletCollider* w : body.wheels) {
    WheelCollider& wheel = WheelOf(*w);
    body.wheelColliders.push_back(&wheel);
    wheel.poseInternal.unscaledMount = w->unscaledMount;
    KeepPose(wheel, body.vehicle->getWheelInfo(w->wheelIndex));
  }
  ExtendWheelBox(body);
}

void BulletWorld::DriveWheels(BulletBody& body, float step) {
  body.step = step;
  // The components and the vehicle's own copy of each radius: the wheel records stay unread.
  for (size_t i = 0; i < body.wheelColliders.size(); ++i) {
    const WheelCollider& wheel = *body.wheelColliders[i];
    const int index = static_cast<int>(i);
    btWheelInfo& info = body.vehicle->getWheelInfo(index);
    const btScalar radius = info.m_wheelsRadius;
    body.vehicle->applyEngineForce(wheel.motorTorque / radius, index);
    // Bullet's brake is the largest rolling-friction impulse of one step.
    body.vehicle->setBrake(std::max(0.0f, wheel.brakeTorque) / radius * step, index);
    body.vehicle->setSteeringValue(glm::radians(wheel.steerAngle), index);
    info.m_suspensionStiffness = std::max(0.0f, wheel.suspensionStiffness);
    info.m_wheelsDampingCompression = std::max(0.0f, wheel.suspensionDamping);
    info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
    info.m_frictionSlip = std::max(0.0f, wheel.friction);
  }
  struct Collect : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>& found;
    explicit Collect(std::vector<const btCollisionObject*>& found) : found(found) {}
    bool process(const btBroadphaseProxy* proxy) override {
      found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
  } collect(wheelCandidates);
  wheelCandidates.clear();
  btVector3 lo, hi;
  btTransformAabb(body.wheelAabbMin, body.wheelAabbMax, 0.0f, body.body->getWorldTransform(), lo, hi);
  broadphase.aabbTest(lo, hi, collect);
  GatherWheelGround(wheelCandidates, body.body.get());
  // Before the step rather than as a Bullet action after it: the wheels' impulses then meet
  // gravity in the same integration, so a car at rest reads a velocity of zero.
  body.vehicle->updateVehicle(step);
  for (size_t i = 0; i < body.wheelColliders.size(); ++i)
    KeepPose(*body.wheelColliders[i], body.vehicle->getWheelInfo(static_cast<int>(i)));
}

btVector3 BulletWorld::WheelCenter(const BulletCollider& wheel) const {
  const BulletBody& body = *wheel.body;
  const btTransform& chassis = body.body->getWorldTransform();
  if (!body.vehicle || wheel.wheelIndex < 0) return chassis(wheel.connectionCS);
  btScalar length = body.vehicle->getWheelInfo(wheel.wheelIndex).m_raycastInfo.m_suspensionLength;
  return chassis(wheel.connectionCS) + chassis.getBasis() * (wheel.directionCS * length);
}

}  // namespace bd
