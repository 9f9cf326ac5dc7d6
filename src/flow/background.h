#pragma once
// The main scene's backdrop switcher: one backdrop object shown at a time, by index.
//   0 main menu, 1-4 the four stages (their level selection and their levels), 5 stage
//   selection, 6 comic.
//
//   {"type": "Background", "backgrounds": ["Backdrops/Main", "Backdrops/Stage1", ...]}
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

class Background : public wk::Component {
  public:
    static inline thread_local wk::Handle<Background> instance;

    std::vector<wk::Handle<wk::GameObject>> backgrounds;

    static void Describe(wk::TypeBuilder<Background>& t);
    void Awake() override;

    // Shows only the backdrop at `stage` (an index out of range shows none). Does nothing while
    // no switcher exists.
    static void Set(int stage);

  private:
    void Show(int index);
};
