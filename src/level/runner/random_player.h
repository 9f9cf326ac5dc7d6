#pragma once
// A stand-in player for long headless runs of the whole game. It taps random tappable objects
// of the level on screen at random game times, and presses random buttons among those that keep
// a game going (consent, play, stages, levels, pause, restart, next, back, the menus' and the
// ad panels' close), never quit, links, rating or anything that leaves the game. While a level
// plays it leaves it only now and then (a restart or the menu, about once in 20 s), so levels
// get played. It draws only from its own generator: the same seed plays the same run.
#include <cstdint>
#include <random>
#include <string>

namespace wk {
class Engine;
}

class RandomPlayer {
  public:
    explicit RandomPlayer(std::uint64_t seed);

    // Makes the taps and presses that are due. Call it before each frame.
    void BeforeFrame(wk::Engine& engine);

    std::uint64_t taps() const { return taps_; }
    std::uint64_t presses() const { return presses_; }

    // The buttons it may press, by object path in their scene.
    static bool Pressable(const std::string& path);

  private:
    void Tap(wk::Engine& engine, int levelScene);
    void Press(wk::Engine& engine);
    double Uniform(double from, double to);

    std::mt19937_64 rng_;
    int levelScene_ = 0;    // the level scene the taps go to; 0: none yet
    double nextTap_ = 0;    // game time
    double nextPress_ = 1;  // real time
    std::uint64_t taps_ = 0;
    std::uint64_t presses_ = 0;
};
