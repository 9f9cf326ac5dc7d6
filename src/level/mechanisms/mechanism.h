#pragma once
// Base of the tapped mechanisms (pusher, fan). A plain mechanism only counts its tap as the
// level's first tap: the countdown starts, but no achievement step is reported, and taps are
// not checked against canTap.
#include "platform/core/object.h"
#include "platform/core/registry.h"

class Mechanism : public wk::Component {
  public:
    static void Describe(wk::TypeBuilder<Mechanism>& t) { t.Tappable(); }

    void OnTap() override;
};
