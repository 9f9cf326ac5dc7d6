// The preference store opened on whatever bytes a save folder may hold: the input is the save
// file, optionally followed by "--wal--\n" and its write-ahead log. The store is opened as the game
// opens it, every read the game makes at start is made (progress and its totals, settings,
// counters), one level result is saved, and the store is opened again. A damaged or foreign file
// must be moved aside whole and a fresh store made; the saved result must read back.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "flow/progress.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "support/scratch_home.h"

namespace {

namespace fs = std::filesystem;
constexpr std::string_view kWalMark = "--wal--\n";

void Write(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the game reads from the store as it starts.
void ReadAtStart(wk::Prefs& prefs) {
    Progress::Init();
    for (int stage = 1; stage <= Progress::kStages; ++stage) {
        for (int level = 0; level <= Progress::kStageSize + 1; ++level)
            for (const char* value : {"open", "star1", "star2", "star3", "score", "coins"})
                (void)Progress::LoadLevel(stage, level, value);
        (void)Progress::AvailableLevel(stage);
    }
    for (int stage = 0; stage <= Progress::kStages; ++stage) (void)Progress::TotalStars(stage);
    (void)Progress::TotalScore();
    (void)Progress::Rated();
    (void)Progress::RatedSkiped();
    (void)Progress::Lang();
    for (int award = 0; award < 20; ++award) (void)Progress::GetAward(award);
    for (const char* date : {"rateTime", "tenjinTime"})
        (void)wk::DateTime::Parse(prefs.GetString(date));
    // Settings and the achievement counters, whatever their names.
    for (const std::string& key : prefs.Keys()) {
        (void)prefs.GetInt(key);
        (void)prefs.GetString(key);
        (void)Progress::GetCounter(key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::ScratchHome::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find(kWalMark);
    const std::string_view db = input.substr(0, mark);
    const fs::path dir = fuzzsupport::ScratchHome::Get().Fresh("prefs");
    const fs::path file = dir / "prefs.db";
    Write(file, db);
    if (mark != std::string_view::npos)
        Write(dir / "prefs.db-wal", input.substr(mark + kWalMark.size()));

    {
        wk::Engine engine;
        wk::Prefs& prefs = engine.prefs();
        prefs.Open(file);
        const wk::Prefs::Repair repair = prefs.Recovery();
        if (repair.kind != wk::Prefs::Repair::Kind::None) {
            // Moved aside whole: without a log to fold in, byte for byte.
            std::error_code ec;
            if (repair.aside.empty() || !fs::exists(repair.aside, ec)) std::abort();
            if (mark == std::string_view::npos && fs::file_size(repair.aside, ec) != db.size())
                std::abort();
        }
        ReadAtStart(prefs);
        Progress::SaveLevel(1, 1, true, {1, 0, 1}, 120, 3);
        const bool persistent = prefs.Persistent();

        prefs.Open(file);
        if (persistent) {
            if (Progress::LoadLevel(1, 2, "open") != 1 || Progress::LoadLevel(1, 1, "star1") != 1 ||
                Progress::LoadLevel(1, 1, "score") < 120)
                std::abort();  // a reported save lost
        }
        ReadAtStart(prefs);
        prefs.Close();
    }
    return 0;
}
