#pragma once
// The base of every screen: an interface panel of the main scene, shown by activating its object
// and hidden by deactivating it. Screens override Show and Hide to add their own steps and call
// these; everyone else calls them through the virtual slots (the registry, the flows, bound
// buttons).
//
// A screen with a closing animation closes by setting its animator's "state" to 1; the last frame
// of that clip calls the screen's a_Hide, which hides it.
//
//   {"type": "Menu"}   a plain screen; screen classes register their own type
#include "platform/anim/animator.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

class Menu : public wk::Component {
  public:
    bool onScene = false;  // mirrors whether the menu is shown, for the game's own checks
    wk::Handle<wk::Animator> ani;

    static void Describe(wk::TypeBuilder<Menu>& t) { DescribeMenu(t); }
    // The operations every screen offers to buttons and animation events; screen classes call
    // this from their own Describe.
    template <class T>
    static void DescribeMenu(wk::TypeBuilder<T>& t) {
        t.Op("Show", &Menu::Show).Op("Hide", &Menu::Hide).Op("a_Hide", &Menu::a_Hide);
    }

    void Awake() override;
    virtual void Show();
    virtual void Hide();
    // End of the closing animation.
    void a_Hide() { Hide(); }
    // Starts the closing animation ("state" := 1); a menu without an animator hides at once.
    void Close();
};
