#pragma once

#include <memory>

#include "platform/format.h"
#include "platform/surface.h"

// The display: a window, the whole screen, or nothing at all (headless),
// chosen by options. A picture copied onto the console is shown by update().
// SIGINT, SIGTERM or SIGHUP while it is open asks the run to end: update()
// throws Error::interrupted once its frame is out, and key() at its next poll.
class Console : public BaseSurface {
public:
    // Reads the option files and PTC_OPTIONS; throws Error for a file that
    // cannot be read or is no file, and for a known option's bad value.
    Console();
    ~Console() override;

    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    // Applies one option before open(); returns whether it was understood.
    // A known option with a value out of its range throws Error naming it.
    bool option(const char *option);
    // "Cannot open X display" when no display can be had.
    void open(const char *title, int width, int height, const Format &format, int pages = 0);
    void close();
    // Shows the last copied picture and returns once the display has it
    // (it may still be reading it; the console waits for that before its
    // memory is written again).
    void update();
    // Never blocks; true from the first waiting key event on (it stays waiting).
    bool key();
    // Holds what is shown for about `milliseconds`: the run's pauses. A page
    // goes back to the browser meanwhile, where a plain sleep would freeze it.
    void pause(int milliseconds);

    void *lock() override;
    void unlock() override;
    void copy(BaseSurface &surface) override;
    void load(const void *pixels, int width, int height, int pitch, const Format &format,
              const Palette &palette) override;
    void palette(const Palette &palette) override;
    const Palette &palette() const override;
    int width() const override;
    int height() const override;
    int pitch() const override;
    const Format &format() const override;

private:
    struct State;
    std::unique_ptr<State> state;
};
