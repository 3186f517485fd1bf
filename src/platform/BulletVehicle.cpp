/*
 * Simulates a body's wheels with Bullet's raycast vehicle. `RebuildVehicle` creates the raycaster
 * and vehicle from the wheel list and computes a box around the wheels. Each step `DriveWheels`
 * copies the wheel settings in, collects the objects near that box, and updates the vehicle, which
 * casts its rays through `castRay`. `PlaceWheels` then turns the suspension lengths into world
 * wheel centres. A wheel's position in `body.wheels` is also its Bullet index, so a changed list
 * needs a rebuild.
 */
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "platform/BulletWorld.h"
#include "platform/GameObject.h"
#include "platform/WheelCollider.h"

namespace bd {
namespace {

// The cast is unchecked: pass only records taken from `body.wheels`.
const WheelCollider& WheelOf(const BulletCollider& record) {
  return static_cast<const WheelCollider&>(*record.collider);
}

// Bounds the wheels in the chassis frame, from attachment to full extension, padded by the radius.
// Attached at y 0, pointing down with rest length 0.3 and radius 0.4, a wheel spans y -0.7 to 0.4.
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

// Tests only the candidates that `DriveWheels` collected for this step. On a miss `result` stays
// untouched.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  btScalar fraction;
  btVector3 point, normal;
  if (!world.SolidRay(from, to, self, candidates, fraction, point, normal)) return nullptr;
  result.m_hitPointInWorld = point;
  result.m_hitNormalInWorld = normal;
  result.m_distFraction = fraction;
  // The vehicle only tests the result for null: any non-null object means ground.
  return const_cast<btCollisionObject*>(self);
}

void BulletWorld::RebuildVehicle(BulletBody& body) {
  // The vehicle holds a raw pointer to the raycaster, so it goes first. Without wheels both stay
  // null, which `PlaceWheels` checks for.
  body.vehicle.reset();
  body.raycaster.reset();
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
    // The suspension points down and the axle along -X in the wheel's own frame; the basis turns
    // both into the chassis frame.
    w.directionCS = basis * btVector3(0, -1, 0);
    w.axleCS = basis * btVector3(-1, 0, 0);
    btWheelInfo& info = body.vehicle->addWheel(w.connectionCS, w.directionCS, w.axleCS, w.restLength,
                                               w.wheelRadius, tuning, false);
    // In effect, lifts Bullet's cap on suspension force.
    info.m_maxSuspensionForce = BT_LARGE_FLOAT;
    // Bullet takes the travel in centimetres: a rest length of 0.3 gives 30, enough to compress
    // the spring to zero length.
    info.m_maxSuspensionTravelCm = w.restLength * 100.0f;
    info.m_rollInfluence = 0.1f;
  }
  // Sets each length to its rest value, so `PlaceWheels` has a usable length before the first
  // step.
  body.vehicle->resetSuspension();
  ExtendWheelBox(body);
}

// Needs a built vehicle, hence at least one wheel.
void BulletWorld::DriveWheels(BulletBody& body, float step) {
  body.step = step;
  for (size_t i = 0; i < body.wheels.size(); ++i) {
    BulletCollider& w = *body.wheels[i];
    const WheelCollider& wheel = WheelOf(w);
    const int index = static_cast<int>(i);
    btWheelInfo& info = body.vehicle->getWheelInfo(index);
    // Torque over radius is the force at the contact: 100 / 0.5 = 200. The sign survives, so
    // negative torque drives backwards.
    body.vehicle->applyEngineForce(wheel.motorTorque / w.wheelRadius, index);
    // Bullet's brake is the largest rolling-friction impulse of one step.
    body.vehicle->setBrake(std::max(0.0f, wheel.brakeTorque) / w.wheelRadius * step, index);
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
  } collect(body.raycaster->candidates);
  // `candidates` must hold only this step's objects; the one query below serves the rays of all
  // wheels.
  body.raycaster->candidates.clear();
  btVector3 lo, hi;
  btTransformAabb(body.wheelAabbMin, body.wheelAabbMax, 0.0f, body.body->getWorldTransform(), lo, hi);
  broadphase.aabbTest(lo, hi, collect);
  // Before the step rather than as a Bullet action after it: the wheels' impulses then meet
  // gravity in the same integration, so a car at rest reads a velocity of zero.
  body.vehicle->updateVehicle(step);
}

void BulletWorld::PlaceWheels(BulletBody& body) const {
  if (!body.vehicle) return;
  const btTransform& chassis = body.body->getWorldTransform();
  for (BulletCollider* wheel : body.wheels) {
    btScalar length = body.vehicle->getWheelInfo(wheel->wheelIndex).m_raycastInfo.m_suspensionLength;
    // The attachment is a point and takes the full transform; the suspension offset is a direction
    // and takes only the rotation.
    wheel->wheelCenter = chassis(wheel->connectionCS) + chassis.getBasis() * (wheel->directionCS * length);
  }
}

}  // namespace bd
