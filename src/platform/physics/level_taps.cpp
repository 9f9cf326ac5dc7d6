/*
 * Turns a pointer press into OnTap calls on the frontmost object under it. OnPointer converts the
 * screen position through the level view, and TapAtWorld picks one collider and calls the
 * components of its object. The lowest summed z wins, and equal depths go to the object later in
 * scene order. The handler is registered for the lifetime of LevelTaps, so the engine must outlive
 * it.
 */
#include "platform/physics/level_taps.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace wk {
namespace {

float WorldZ(const GameObject& o) {
    float z = 0;
    for (const GameObject* at = &o; at; at = at->parent()) z += at->z;
    return z;
}

// Position in scene order (scenes in load order, then depth first): the later, the later drawn.
std::vector<std::size_t> SceneOrder(const Engine& engine, const GameObject& o) {
    std::vector<std::size_t> key;
    for (const GameObject* at = &o; at; at = at->parent()) {
        const auto& siblings = at->parent() ? at->parent()->children() : at->scene()->roots();
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [&](const auto& s) { return s.get() == at; });
        key.push_back(static_cast<std::size_t>(it - siblings.begin()));
    }
    const auto& scenes = engine.scenes();
    auto it = std::find_if(scenes.begin(), scenes.end(),
                           [&](const auto& s) { return s.get() == o.scene(); });
    key.push_back(static_cast<std::size_t>(it - scenes.begin()));
    // The scene index was pushed last and must come first for comparing. The third child of the
    // second root in the first scene gives {0, 1, 2}, which sorts after its parent's {0, 1}, so
    // children win over parents.
    std::reverse(key.begin(), key.end());
    return key;
}

bool Tappable(const Collider& c, std::uint32_t layerMask) {
    const GameObject& o = c.gameObject();
    // SceneOrder dereferences the scene, so objects without one must be dropped here.
    if (!c.isActiveAndEnabled() || !o.activeInHierarchy() || !o.scene()) return false;
    // Shifting a 32-bit mask by a negative count or by 32 and more is undefined, hence the range
    // test first.
    if (o.layer == kIgnoreRaycastLayer || o.layer < 0 || o.layer >= 32) return false;
    return ((layerMask >> o.layer) & 1u) != 0;
}

}  // namespace

LevelTaps::LevelTaps(Engine& engine, PhysicsWorld& world) : engine_(engine), world_(world) {
    engine_.input().AddHandler(this, kPriority);
}

LevelTaps::~LevelTaps() {
    engine_.input().RemoveHandler(this);
}

bool LevelTaps::OnPointer(const PointerEvent& e) {
    if (e.kind != PointerEvent::Kind::Down) return false;
    LevelView* view = engine_.screen().levelView;
    if (!view) return false;
    return static_cast<bool>(world_.TapAtWorld(view->ScreenToWorld(e.screen)));
}

Collider* PhysicsWorld::TopmostColliderAt(Vec2 world, std::uint32_t layerMask) const {
    Collider* best = nullptr;
    float bestZ = 0;
    std::vector<std::size_t> bestOrder;
    for (Collider* c : OverlapPoint(world)) {
        if (!Tappable(*c, layerMask)) continue;
        float z = WorldZ(c->gameObject());
        if (best && z > bestZ) continue;
        auto order = SceneOrder(engine_, c->gameObject());
        // Colliders on one object have equal keys, so the one found first stays.
        if (best && z == bestZ && !(order > bestOrder)) continue;
        best = c;
        bestZ = z;
        bestOrder = std::move(order);
    }
    return best;
}

Handle<GameObject> PhysicsWorld::TapAtWorld(Vec2 world) {
    LevelView* view = engine_.screen().levelView;
    Collider* hit = TopmostColliderAt(world, view ? view->CullingMask() : ~0u);
    if (!hit) return nullptr;
    Handle<GameObject> tapped(&hit->gameObject());
    // OnTap may destroy components or change the list, so the calls run over handles taken
    // beforehand, and those that have become null are skipped.
    std::vector<Handle<Component>> targets;
    for (auto& c : tapped->components()) targets.emplace_back(c.get());
    for (auto& h : targets)
        if (Component* c = h.get()) c->OnTap();
    return tapped;
}

}  // namespace wk
