// Shipped effect templates that code copies and never removes clean up after themselves.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefab.h"

TEST(ShippedEffects, DustCopiesRemoveThemselvesInEitherVariant) {
    wk::Log::Quiet quiet;
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        wk::Engine engine;
        wk::Handle<wk::GameObject> dust(engine.Instantiate(wk::PrefabRef{"Dust"}, {0, 0}));
        ASSERT_TRUE(dust);
        dust->GetComponent<wk::Animator>()->SetState(variant);
        engine.RunFor(0.1);
        EXPECT_TRUE(dust);
        engine.RunFor(1.0);
        EXPECT_FALSE(dust);
    }
}
