#pragma once
// Child processes of the soak runs: started with posix_spawn (stdout on a pipe, stdin and stderr
// on /dev/null), reaped with how they ended, and killed when they overrun their time or when a
// kill run says so.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace soak {

struct Ended {
    bool exited = false;  // by exit(); else by a signal
    int code = 0;         // the exit code, or the signal
    bool timedOut = false;
    double seconds = 0;

    bool Clean() const { return exited && code == 0 && !timedOut; }
    std::string Describe() const;
};

class Child {
  public:
    // Starts argv[0] (a path) with argv. False when it cannot be started.
    bool Start(const std::vector<std::string>& argv);
    ~Child();
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // Reads what the child has written on stdout so far without waiting.
    void Drain();
    // False once it has ended (it is then reaped: Wait returns how).
    bool Running();
    // Reads stdout until it closes and the child ends, or until `timeout` seconds from the
    // start have passed; the child is then killed (timedOut).
    Ended Wait(double timeout);
    // SIGKILL now; true when the child was still running at that moment. Reads the rest of its
    // output and reaps it.
    bool Kill(Ended& ended);
    const std::string& out() const { return out_; }

  private:
    bool ReadSome(int waitMs);  // false at end of file
    Ended Reap(int options, bool& reaped);

    pid_t pid_ = -1;
    int fd_ = -1;
    std::optional<Ended> ended_;  // reaped by Running
    std::string out_;
    double started_ = 0;
};

// The monotonic clock in seconds.
double Now();

}  // namespace soak
