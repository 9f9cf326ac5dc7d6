#include "flow/preloader.h"

#include "flow/resolution_cap.h"
#include "platform/core/asset_folder.h"
#include "platform/core/log.h"
#include "platform/device/device.h"

namespace {
constexpr double kLoadPoll = 0.1;  // seconds of real time

// The last main-scene load begun on this thread, and the engine it runs on.
struct MainLoad {
    const wk::Engine* engine = nullptr;
    std::shared_ptr<wk::SceneOp> op;
};
thread_local MainLoad mainLoad;
}  // namespace

void wk::Codec<SceneName>::Read(const nlohmann::json& j, SceneName& out, LoadContext& ctx,
                                const std::string& p) {
    if (!j.is_string()) ctx.Fail(p, "expected a scene name, got " + DescribeJsonType(j));
    out.name = j.get<std::string>();
    if (out.name.empty()) ctx.Fail(p, "the scene name is empty");
    if (!IsPlainAssetName(out.name)) ctx.Fail(p, "\"" + out.name + "\" is not a plain scene name");
    if (Engine* e = Engine::CurrentOrNull(); e && e->FindSceneFile(out.name).empty())
        ctx.Fail(p, "no scene named \"" + out.name + "\"");
}

std::string FooterText(const std::string& publisher, int firstYear, int year) {
    return "\u00A9 " + std::to_string(firstYear) + "-" + std::to_string(year) + " " + publisher;
}

void Preloader::Describe(wk::TypeBuilder<Preloader>& t) {
    t.Setting("sceneToLoad", &Preloader::sceneToLoad)
        .Setting("text", &Preloader::text)
        .Setting("publisher", &Preloader::publisher)
        .Setting("firstYear", &Preloader::firstYear)
        .Op("Load", &Preloader::Load)
        .Op("Desrtoy", &Preloader::Desrtoy)
        .Op("FinishLoading", &Preloader::FinishLoading);
}

void Preloader::Awake() {
    // A setting that is absent is never read, so its absence is caught here, still inside the
    // load of the scene.
    if (sceneToLoad.name.empty())
        throw wk::LoadError(
            gameObject().sourceFile, "",
            "the Preloader on \"" + gameObject().Path() + "\" names no main scene (sceneToLoad)");
    ani = gameObject().GetComponent<wk::Animator>();
    mainLoad = {};  // a new boot: an engine at a dead one's address must not inherit its fate
    ChangeResolution();
}

void Preloader::Start() {
    if (wk::Text* footer = text.get())
        footer->SetText(FooterText(publisher, firstYear, engine().WallNow().year));
}

void Preloader::ChangeResolution() {
    wk::Device& device = wk::Device::ThisThread();
    Resolution r = CappedResolution(device.ScreenWidth(), device.ScreenHeight(),
                                    device.NativeWidth(), device.NativeHeight());
    device.SetResolution(r.width, r.height, true);
}

void Preloader::Load() {
    auto op = engine().LoadSceneAsync(sceneToLoad.name, wk::LoadMode::Additive);
    mainLoad = {&engine(), op};
    StartRoutine(CheckLoaded(op));
}

std::string Preloader::BootFailure(const wk::Engine& engine) {
    if (mainLoad.engine != &engine || !mainLoad.op || !mainLoad.op->Done()) return "";
    return mainLoad.op->error;
}

void Preloader::Desrtoy() {
    engine().UnloadSceneAsync(kSceneName);
}

wk::Routine Preloader::CheckLoaded(std::shared_ptr<wk::SceneOp> op) {
    for (;;) {
        co_await wk::WaitRealSeconds(kLoadPoll);
        if (!op->Done()) continue;
        if (!op->error.empty()) {
            // The engine has logged the fault; there is no game without the main scene.
            wk::Log::Write("Main scene \"" + sceneToLoad.name + "\" did not load; quitting");
            engine().Quit();
        } else if (!isLoaded) {
            FinishLoading();
        }
        co_return;
    }
}

WK_COMPONENT(Preloader)
