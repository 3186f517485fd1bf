/*
 * Builds the same kind of car scene on Bullet's stock dynamics world and raycast vehicle, to be
 * measured against the engine's own physics. The constructor creates static boxes first and then
 * one body, ray caster and vehicle per position, with all cars sharing one compound shape. After
 * that, callers set wheel forces, step the world, and read back positions or touch counts. Impl
 * owns every object, while the Bullet world holds only raw pointers to them.
 */
#include "engine/physics/BulletReferenceScene.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <set>
#include <utility>

#include "engine/physics/BulletWorld.h"

namespace bd {
namespace {

// Bullet's own vehicle ray caster, except that a car's rays never hit the car itself: its
// wheels are mounted inside its body, as a fair comparison with our wheel pass needs.
class SelfExcludingRaycaster : public btVehicleRaycaster {
 public:
  // Keeps references only, so the world and the car's body must outlive the ray caster.
  SelfExcludingRaycaster(btDynamicsWorld& world, const btCollisionObject& self) : world(world), self(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
      Closest(const btVector3& from, const btVector3& to, const btCollisionObject& self)
          : ClosestRayResultCallback(from, to), self(self) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The car is skipped while the ray is being traced. Dropping it afterwards would lose the
        // ground, since only the closest hit is kept.
        return proxy->m_clientObject != &self && ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject& self;
    } closest(from, to, self);
    world.rayTest(from, to, closest);
    if (!closest.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(closest.m_collisionObject);
    // A closest hit that is no rigid body, or one without contact response, leaves the wheel in
    // the air; nothing behind it is tried.
    if (body == nullptr || !body->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = closest.m_hitPointWorld;
    result.m_hitNormalInWorld = closest.m_hitNormalWorld.normalized();
    // A fraction from 0 to 1 of the way from `from` to `to`, not a length.
    result.m_distFraction = closest.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  btDynamicsWorld& world;
  const btCollisionObject& self;
};

}  // namespace

// Member order matters. The world is built from the members above it, and since members are
// destroyed in reverse, vehicles go before the bodies and ray casters they point to, and bodies
// before their shapes.
struct BulletReferenceScene::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<SelfExcludingRaycaster>> raycasters;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

  // The bodies are destroyed before the world, whose own destructor walks the objects still
  // registered with it, so everything must be taken out here first.
  ~Impl() {
    for (auto& vehicle : vehicles) world.removeAction(vehicle.get());
    for (auto& body : bodies) world.removeRigidBody(body.get());
  }
};

BulletReferenceScene::BulletReferenceScene(const ReferenceCar& car, const std::vector<glm::vec3>& positions,
                                           const std::vector<ReferenceBox>& statics)
    : impl(std::make_unique<Impl>()) {
  Impl& s = *impl;
  s.world.setGravity(btVector3(0, -9.81f, 0));
  for (const ReferenceBox& box : statics) {
    // Bullet boxes take half extents, so a box of size 2 is passed as 1.
    auto shape = std::make_unique<btBoxShape>(ToBt(box.size * 0.5f));
    // A mass of zero makes the body static.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape.get());
    info.m_startWorldTransform.setOrigin(ToBt(box.center));
    s.bodies.push_back(std::make_unique<btRigidBody>(info));
    s.world.addRigidBody(s.bodies.back().get());
    s.shapes.push_back(std::move(shape));
  }
  auto chassis = std::make_unique<btBoxShape>(ToBt(car.chassisSize * 0.5f));
  auto cabin = std::make_unique<btBoxShape>(ToBt(car.cabinSize * 0.5f));
  // The compound stores raw pointers to its children and is used by every car, so all three shapes
  // are handed to `shapes` at the end to live as long as the bodies.
  auto compound = std::make_unique<btCompoundShape>();
  compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(car.chassisCenter)), chassis.get());
  // A zero size means a car without a cabin. The chassis still goes into a compound, which
  // ContactTestSphere relies on to recognise cars.
  if (car.cabinSize != glm::vec3(0.0f))
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(car.cabinCenter)), cabin.get());
  btVector3 inertia;
  compound->calculateLocalInertia(car.mass, inertia);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = car.suspensionStiffness;
  // One damping value serves both directions, compression and rebound.
  tuning.m_suspensionCompression = car.suspensionDamping;
  tuning.m_suspensionDamping = car.suspensionDamping;
  tuning.m_frictionSlip = car.friction;
  // Bullet wants centimetres here: a travel of 0.3 becomes 30.
  tuning.m_maxSuspensionTravelCm = car.suspensionDistance * 100.0f;
  tuning.m_maxSuspensionForce = BT_LARGE_FLOAT;
  for (const glm::vec3& position : positions) {
    btRigidBody::btRigidBodyConstructionInfo info(car.mass, nullptr, compound.get(), inertia);
    info.m_startWorldTransform.setOrigin(ToBt(position));
    auto body = std::make_unique<btRigidBody>(info);
    // Keeps cars from falling asleep, so resting ones are still simulated on every step.
    body->setActivationState(DISABLE_DEACTIVATION);
    s.world.addRigidBody(body.get());
    // Held by pointer, so its address stays valid for the vehicle when the vector grows.
    s.raycasters.push_back(std::make_unique<SelfExcludingRaycaster>(s.world, *body));
    auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), s.raycasters.back().get());
    // Right is x, up is y and forward is z, which is why mounts with a positive z are marked as
    // front wheels below.
    vehicle->setCoordinateSystem(0, 1, 2);
    for (const glm::vec3& mount : car.wheelMounts)
      vehicle->addWheel(ToBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0), car.suspensionDistance,
                        car.wheelRadius, tuning, mount.z > 0.0f);
    s.world.addAction(vehicle.get());
    s.vehicles.push_back(std::move(vehicle));
    s.bodies.push_back(std::move(body));
  }
  s.shapes.push_back(std::move(chassis));
  s.shapes.push_back(std::move(cabin));
  s.shapes.push_back(std::move(compound));
}

BulletReferenceScene::~BulletReferenceScene() = default;

// The force applies to each wheel, so 100 on a four-wheeled car pushes with 400 in total. It stays
// set until the next call.
void BulletReferenceScene::SetWheelForce(float force) {
  for (auto& vehicle : impl->vehicles)
    for (int i = 0; i < vehicle->getNumWheels(); ++i) vehicle->applyEngineForce(force, i);
}

// With zero substeps Bullet takes one step of exactly `seconds`, instead of splitting the time
// into fixed steps.
void BulletReferenceScene::Step(float seconds) { impl->world.stepSimulation(seconds, 0); }

// Counts the car parts touched, not the cars: a sphere that meets both chassis and cabin of one
// car gives 2.
int BulletReferenceScene::ContactTestSphere(const glm::vec3& center, float radius) {
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  struct Touches : btCollisionWorld::ContactResultCallback {
    // A pair can report several contact points; the set keeps one entry per object and child.
    std::set<std::pair<const btCollisionObject*, int>> found;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
      // The probe is one side; the other names the body and its child.
      found.emplace(b->getCollisionObject(), indexB);
      found.emplace(a->getCollisionObject(), indexA);
      return 0;
    }
  } touches;
  impl->world.contactTest(&probe, touches);
  int count = 0;
  for (const auto& [object, index] : touches.found)
    if (object != &probe && object->getCollisionShape()->isCompound()) ++count;
  return count;
}

glm::vec3 BulletReferenceScene::CarPosition(size_t index) const {
  // Static bodies were added first, so cars fill the end of the list: with 3 statics and 5 cars,
  // car 0 is body 8 - 5 = 3. `index` must be below the number of cars.
  size_t first = impl->bodies.size() - impl->vehicles.size();
  return ToGlm(impl->bodies[first + index]->getWorldTransform().getOrigin());
}

}  // namespace bd
