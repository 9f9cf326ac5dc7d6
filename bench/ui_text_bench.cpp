// Interface labels per frame: 60 best-fit labels with shadows on a 1280×720 offscreen output,
// their text set again every frame as localised labels do. Steady labels are drawn from cached
// textures; the changing case rasterises every label every frame, for comparison.
//   ./build/dev/bench/ui_text_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

constexpr int kLabels = 60;

struct LabelScreen {
    wk::Engine engine;
    std::vector<wk::Text*> labels;
    LabelScreen() {
        engine.Service<wk::Renderer>().OpenOffscreen(1280, 720);
        wk::GameObject& ui = engine.CreateObject("UI");
        ui.AddComponent<wk::Canvas>()->SetReferenceWidth(1000);
        for (int i = 0; i < kLabels; ++i) {
            wk::GameObject& o = engine.CreateObject("Label", &ui);
            auto* rt = o.AddComponent<wk::RectTransform>();
            rt->SetAnchoredPosition({-400.f + 160.f * static_cast<float>(i % 6),
                                     250.f - 55.f * static_cast<float>(i / 6)});
            rt->SetSizeDelta({150, 50});
            auto* t = o.AddComponent<wk::Text>();
            t->text = "Niveau " + std::to_string(i + 1);
            t->fontSize = 28;
            t->bestFit = true;
            t->minSize = 12;
            t->shadowColor = {0, 0, 0, 0.4f};
            t->alignment = wk::TextAnchor::MiddleCenter;
            labels.push_back(t);
        }
        engine.Frame();
    }
};

void BM_SteadyLabels(benchmark::State& state) {
    LabelScreen s;
    for (auto _ : state) {
        for (int i = 0; i < kLabels; ++i) s.labels[i]->SetText("Niveau " + std::to_string(i + 1));
        s.engine.Frame();
    }
    state.counters["cached_textures"] =
        static_cast<double>(s.engine.Service<wk::UiSystem>().cachedTextCount());
}
BENCHMARK(BM_SteadyLabels)->Unit(benchmark::kMicrosecond);

// The same frame with the interface hidden: what the output costs without the labels.
void BM_FrameWithoutLabels(benchmark::State& state) {
    LabelScreen s;
    s.engine.Find("UI")->SetActive(false);
    for (auto _ : state) s.engine.Frame();
}
BENCHMARK(BM_FrameWithoutLabels)->Unit(benchmark::kMicrosecond);

void BM_LabelsChangingEveryFrame(benchmark::State& state) {
    LabelScreen s;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kLabels; ++i)
            s.labels[i]->SetText(std::to_string(frame) + ":" + std::to_string(i + 1));
        s.engine.Frame();
    }
}
BENCHMARK(BM_LabelsChangingEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
