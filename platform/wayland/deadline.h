#pragma once

#include <algorithm>
#include <chrono>

// A bound on a wait for the compositor, on the monotonic clock: a wait in
// slices asks how long its next slice may be, and whether the bound passed.
class Deadline {
public:
    explicit Deadline(int milliseconds)
        : end(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds))
    {
    }
    bool passed() const { return std::chrono::steady_clock::now() >= end; }
    // What is left of the bound, in milliseconds, at most `slice`.
    int left(int slice) const
    {
        auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(0, std::min<long long>(slice, rest.count())));
    }

private:
    std::chrono::steady_clock::time_point end;
};
