#pragma once
// The first scene's controller: caps the rendering resolution at creation, writes the footer
// with the publisher's rights notice when the scene starts, and, called by its own animation,
// loads the main scene additively in the background (Load) and later unloads the "Preloader"
// scene (Desrtoy).
//
//   {"type": "Preloader", "sceneToLoad": "Main", "text": "Canvas/Footer",
//    "publisher": "Nolvary", "firstYear": 2010}
//
// A failed load of the main scene quits: there is no game without it (see BootFailure).
//
// The main scene's name is required: a preloader without one, or naming a scene that does not
// exist, fails the load of its own scene.
#include <memory>
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

// A scene name checked against the scene folders when the setting is read.
struct SceneName {
    std::string name;
};

template <>
struct wk::Codec<SceneName> {
    static void Read(const nlohmann::json& j, SceneName& out, LoadContext& ctx,
                     const std::string& p);
};

// "© <firstYear>-<year> <publisher>".
std::string FooterText(const std::string& publisher, int firstYear, int year);

class Preloader : public wk::Component {
  public:
    static constexpr const char* kSceneName = "Preloader";

    SceneName sceneToLoad;
    wk::Handle<wk::Text> text;
    wk::Handle<wk::Animator> ani;
    bool isLoaded = false;
    std::string publisher = "Nolvary";
    int firstYear = 2010;

    static void Describe(wk::TypeBuilder<Preloader>& t);
    void Awake() override;
    void Start() override;

    void ChangeResolution();
    void Load();
    void Desrtoy();
    void FinishLoading() { isLoaded = true; }

    // Why the main scene did not load on `engine` (the load error, naming file and path), or
    // empty while it loads, once it has, and when no preloader began a load there. Kept apart
    // from the preloader: its animation may unload it before a slow load fails, and the
    // application must still end with the error.
    static std::string BootFailure(const wk::Engine& engine);

  private:
    wk::Routine CheckLoaded(std::shared_ptr<wk::SceneOp> op);
};
