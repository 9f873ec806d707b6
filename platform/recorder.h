#pragma once

#include <cstdint>
#include <string>

#include "platform/format.h"

// Writes every presented frame as DIR/000001.png, DIR/000002.png, …:
// 8-bit RGB, the red, green and blue of each pixel, its top byte dropped.
// A frame file is whole or absent however the run ends: each is written
// under a temporary name in DIR and renamed when complete.
class Recorder {
public:
    // Creates DIR (and its parents) when missing. A DIR that already holds
    // frame files is refused, so that no run mixes its frames with another's,
    // and so is one that another run is recording into: the folder is this
    // run's alone until the recorder is gone or the process ends, however.
    explicit Recorder(const std::string &directory);
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // Throws "could not write DIR/NNNNNN.png: <reason>"; nothing of that
    // frame is left behind.
    void write(const void *pixels, int width, int height, int pitch, const Format &format);

private:
    std::string directory;
    // The folder itself, open and locked: the kernel lets go of the lock
    // when the descriptor closes, so even a run killed outright frees it,
    // and nothing is left in the folder that could be taken for a frame.
    int lock = -1;
    long frames = 0;
};
