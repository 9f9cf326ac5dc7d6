// soundgen: renders the game's sound recipes into WAV clips.
//   soundgen [-o DIR] [--stamp FILE] [--levels] RECIPE...
// Each clip becomes DIR/<name>.wav. A bad recipe prints file:line and exits 1. --levels prints
// each clip's peak and RMS before normalising, to balance layers and tracks against each other.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "parser.h"
#include "render.h"
#include "wav.h"

namespace fs = std::filesystem;

namespace {

// Returns 2 to tell a wrong command line from a failed run, which exits 1; --help prints the same
// text but exits 0.
int Usage() {
    std::cerr << "usage: soundgen [-o DIR] [--stamp FILE] [--levels] RECIPE...\n";
    return 2;
}

bool ReadText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out_dir = ".";
    fs::path stamp;
    std::vector<fs::path> inputs;
    bool levels = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A final '-o' or '--stamp' with no value fails the i + 1 test, falls through to the '-'
        // case and prints the usage.
        if ((arg == "-o" || arg == "--out") && i + 1 < argc) {
            out_dir = argv[++i];
        } else if (arg == "--stamp" && i + 1 < argc) {
            stamp = argv[++i];
        } else if (arg == "--levels") {
            levels = true;
        } else if (arg == "-h" || arg == "--help") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            inputs.emplace_back(arg);
        }
    }
    if (inputs.empty()) return Usage();

    std::vector<soundgen::Clip> clips;
    // All recipes are parsed before rendering starts, so a parse error or a duplicate name leaves
    // no clip written.
    for (const fs::path& input : inputs) {
        std::string text;
        if (!ReadText(input, text)) {
            std::cerr << input.string() << ": cannot read\n";
            return 1;
        }
        try {
            for (auto& clip : soundgen::ParseRecipe(input.string(), text)) {
                // The clip name becomes the WAV file name, so it must be unique across all the
                // recipes, not just its own; otherwise a later clip would overwrite an earlier
                // one.
                for (const auto& other : clips) {
                    if (other.name == clip.name) {
                        std::cerr << clip.file << ":" << clip.line << ": clip '" << clip.name
                                  << "' is already defined in " << other.file << ":" << other.line
                                  << "\n";
                        return 1;
                    }
                }
                clips.push_back(std::move(clip));
            }
        } catch (const soundgen::ParseError& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }

    std::error_code ec;
    fs::create_directories(out_dir, ec);
    // Clips are independent, so they render side by side.
    std::vector<std::future<soundgen::Audio>> jobs;
    jobs.reserve(clips.size());
    for (const auto& clip : clips) {
        // Each job holds a reference into `clips`, so the vector must not grow or change from here
        // on. `jobs` is declared later and so destroyed first, and its futures wait for their
        // threads, even on an early return.
        jobs.push_back(std::async(std::launch::async, soundgen::RenderClip, std::cref(clip)));
    }
    for (size_t i = 0; i < clips.size(); ++i) {
        fs::path path = out_dir / (clips[i].name + ".wav");
        // Collecting in clip order keeps the --levels lines in recipe order, whichever job ends
        // first; get() also rethrows an exception from the render.
        soundgen::Audio audio = jobs[i].get();
        if (levels) {
            // The 1e-12 keeps log10 finite for silence, which prints as -240 dBFS; a peak of 0.5
            // prints as -6.0.
            std::printf("%-20s peak %6.1f dBFS  rms %6.1f dBFS  %.2f s\n", clips[i].name.c_str(),
                        20 * std::log10(audio.raw_peak + 1e-12),
                        20 * std::log10(audio.raw_rms + 1e-12),
                        static_cast<double>(audio.Frames()) / 44100.0);
        }
        if (!soundgen::WriteWav(path, audio)) {
            std::cerr << path.string() << ": cannot write\n";
            return 1;
        }
    }
    // Written last, so an earlier failure leaves an existing stamp untouched. A bare file name has
    // no parent directory to create.
    if (!stamp.empty()) {
        if (stamp.has_parent_path()) fs::create_directories(stamp.parent_path(), ec);
        std::ofstream out(stamp, std::ios::trunc);
        for (const auto& clip : clips) out << clip.name << "\n";
        if (!out) {
            std::cerr << stamp.string() << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
