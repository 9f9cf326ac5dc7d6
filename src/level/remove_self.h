#pragma once
// Effect objects that clean up after themselves: a copy of a dust or spark template calls Remove
// from the end of its animation clip, and the object is destroyed.
#include "platform/core/component.h"
#include "platform/core/registry.h"

class RemoveSelf : public wk::Component {
  public:
    static void Describe(wk::TypeBuilder<RemoveSelf>& t) { t.Op("Remove", &RemoveSelf::Remove); }

    void Remove();  // animation event
};
