#pragma once
// Link quality of a line: how many attempts the last 20 tag requests needed.

#include <atomic>
#include <mutex>

namespace Linkora {

class CommQualityCounter {
public:
    static const int kWindow = 20;

    // Records the attempts one request needed; the quality becomes the number
    // of samples held over their sum, in percent.
    void AddSample(int attempts);
    // 0 until the first sample.
    float GetQuality() const { return quality_.load(); }

protected:
    CommQualityCounter() = default;
    ~CommQualityCounter() = default;

private:
    // Two devices on one line feed the counter under different device locks.
    std::mutex mutex_;
    std::atomic<float> quality_{0.0f};
    int count_ = 0;
    int sum_ = 0;
    int samples_[kWindow] = {};
};

}  // namespace Linkora
