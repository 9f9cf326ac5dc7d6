/*
 * Implements the object tree: activity inherited from parents, transforms chained through them,
 * lookup by path, and moves between parents. World values are computed on demand by walking up
 * parent_, whereas activeInHierarchy_ is stored and must be refreshed down the subtree when
 * something above changes. The engine is told of a change in activity after the flags of the
 * subtree are up to date.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace wk {

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!scene_ || destroyed_) return;  // still being built: placement decides
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool now = active && parentActive;
    // Under an inactive parent the object's own flag changes but nothing below it does, so the
    // engine is not called.
    if (now == activeInHierarchy_) return;
    PropagateActive(parentActive);
    engine_->OnActiveChanged(*this);
}

void GameObject::PropagateActive(bool parentActive) {
    // A destroyed object counts as inactive whatever its own flag says, and passes that on to its
    // children.
    activeInHierarchy_ = activeSelf_ && parentActive && !destroyed_;
    for (auto& c : children_) c->PropagateActive(activeInHierarchy_);
}

Vec2 GameObject::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void GameObject::SetPosition(Vec2 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

float GameObject::Rotation() const {
    return parent_ ? parent_->Rotation() + localRotation : localRotation;
}

void GameObject::SetRotation(float worldDegrees) {
    localRotation = parent_ ? worldDegrees - parent_->Rotation() : worldDegrees;
}

// Multiplies the scales axis by axis and ignores rotation, so under a rotated parent with unequal
// scales the result is only approximate.
Vec2 GameObject::LossyScale() const {
    if (!parent_) return localScale;
    Vec2 p = parent_->LossyScale();
    return {p.x * localScale.x, p.y * localScale.y};
}

Vec2 GameObject::TransformPoint(Vec2 local) const {
    Vec2 scaled{local.x * localScale.x, local.y * localScale.y};
    // Scale, then rotate, then move. With scale {2, 1}, rotation 90 and position {5, 0}, the point
    // {1, 0} becomes {2, 0}, then {0, 2}, then {5, 2}.
    Vec2 inParent = scaled.Rotated(localRotation) + localPosition;
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec2 GameObject::InverseTransformPoint(Vec2 world) const {
    Vec2 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    // Undoes the steps of TransformPoint in reverse order, outermost parent first.
    Vec2 unrotated = (inParent - localPosition).Rotated(-localRotation);
    // A zero scale has no inverse; that axis yields 0 instead of infinity or NaN.
    return {localScale.x != 0 ? unrotated.x / localScale.x : 0,
            localScale.y != 0 ? unrotated.y / localScale.y : 0};
}

// An empty path returns this object, and ".." above a root returns null.
GameObject* GameObject::Find(std::string_view path) {
    GameObject* at = this;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "A//B" and "A/B" find the same object.
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            at = at->parent_;
            continue;
        }
        GameObject* next = nullptr;
        for (auto& c : at->children_)
            if (c->Alive() && c->name == seg) {
                next = c.get();
                break;
            }
        // Takes the first living match and does not go back to try a later sibling of the same
        // name.
        at = next;
    }
    return at;
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent_ || newParent == this) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        assert(p != this && "an object cannot be its own ancestor");
    // World values must be read before the parent changes, since they are computed through it.
    Vec2 worldPos = Position();
    float worldRot = Rotation();
    bool wasActive = activeInHierarchy_;
    // Holds ownership while the object is between two lists.
    std::unique_ptr<GameObject> self = engine_->DetachObject(*this);
    if (newParent) {
        parent_ = newParent;
        scene_ = newParent->scene_;
        newParent->children_.push_back(std::move(self));
    } else {
        Scene* s = scene_ ? scene_ : engine_->activeScene();
        parent_ = nullptr;
        if (s) {
            scene_ = s;
            s->roots_.push_back(std::move(self));
        }
    }
    // Only position and rotation are kept: localScale is untouched, so the world scale can change
    // with the parent.
    if (keepWorldPosition) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
    if (wasActive != activeInHierarchy_) engine_->OnActiveChanged(*this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    // typeid on the dereferenced pointer gives the dynamic type, so the lookup uses the
    // component's real class and not Component.
    if (!raw->type_) raw->type_ = Registry::Instance().Find(typeid(*raw));
    components_.push_back(std::move(c));
    ++componentsVersion_;
    if (scene_ && activeInHierarchy_) engine_->OnComponentAdded(*raw);
    return raw;
}

// The first segment picks a living root and the rest is looked up below it. The first root with
// that name decides, even if a later one of the same name holds the path.
GameObject* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->Alive() && r->name == root)
            return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
    return nullptr;
}

}  // namespace wk
