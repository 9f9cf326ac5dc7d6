#pragma once
// The cover shown while an advertisement is being decided: a menu with nothing added. The
// registry's HalfShutter_Show and HalfShutter_Hide show and hide it.
#include "menus/menu.h"

class HalfShutter : public Menu {
  public:
    static void Describe(wk::TypeBuilder<HalfShutter>& t) { DescribeMenu(t); }
};
