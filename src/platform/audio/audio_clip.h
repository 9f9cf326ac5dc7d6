#pragma once
// Sound clips: a name, a length and, for backends that play real samples, the decoded samples.
// Clips are shared and immutable; an empty clip (a missing or unreadable file) tests false.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace wk {

struct ClipData {
    std::string name;
    double length = 0;           // seconds
    std::filesystem::path file;  // empty for clips known only by their length
    void* samples = nullptr;     // backend-owned decoded samples (null when it needs none)
};

class AudioClip {
  public:
    AudioClip() = default;
    explicit AudioClip(std::shared_ptr<const ClipData> data) : data_(std::move(data)) {}

    explicit operator bool() const { return data_ != nullptr; }
    bool empty() const { return data_ == nullptr; }
    // Empty name and zero length for an empty clip.
    const std::string& name() const;
    double length() const { return data_ ? data_->length : 0; }
    const ClipData* data() const { return data_.get(); }
    bool operator==(const AudioClip& o) const { return data_ == o.data_; }

  private:
    std::shared_ptr<const ClipData> data_;
};

// Length in seconds of a PCM WAV file from its header; none when the file is not a WAV file we
// can read (no RIFF/WAVE, no fmt or data chunk, zero rate).
std::optional<double> ReadWavLength(const std::filesystem::path& file);

}  // namespace wk
