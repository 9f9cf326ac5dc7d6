#pragma once
// Impact sounds and dust for movable blocks. Stone and sand pieces are told apart by their
// object's name ("stone", "sand"); every hard contact leaves a dust burst at each contact point.
#include "platform/core/object.h"
#include "platform/core/prefab.h"
#include "platform/core/registry.h"
#include "platform/physics/body.h"
#include "platform/physics/collision.h"

class DynamicCollision : public wk::Component {
  public:
    wk::PrefabRef fx;  // the dust burst (animator "state" 0 or 1); it removes itself
    wk::Handle<wk::Body> rb;

    static void Describe(wk::TypeBuilder<DynamicCollision>& t) {
        t.Setting("fx", &DynamicCollision::fx);
    }

    void Awake() override { rb = gameObject().GetComponent<wk::Body>(); }
    void OnCollisionEnter(const wk::Collision& c) override;

  private:
    void DoFX(const wk::Collision& c, float scale);
};
