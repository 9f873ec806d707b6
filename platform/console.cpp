#include "platform/console.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "platform/error.h"
#include "interrupt.h"
#include "options.h"
#include "output.h"
#include "pacing.h"
#include "pages.h"
#include "picture_pitch.h"
#include "pixels/convert.h"
#include "pixels/rows.h"
#include "recorder.h"

struct Console::State {
    Options options;
    bool open = false;
    std::unique_ptr<Output> output; // null when headless
    // The picture: its size and format, and the frame it lies in. With an
    // output that frame is one the output lent; headless, the console's own.
    int width = 0, height = 0, pitch = 0;
    Format format;
    Palette palette;
    Frame frame;
    // Lent by the output and not yet presented: the console may write it.
    // Once presented it is the display's to read, and the next write goes
    // into a frame acquired afresh.
    bool writable = false;
    bool locked = false;
    // Written through lock() since it was lent: its pixels may lack the
    // frame's padding bits, which update() then sets.
    bool written_by_hand = false;
    std::unique_ptr<uint8_t[]> own; // the frame's memory when headless
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<Pacer> pacer;               // null when frames go out unpaced
    std::unique_ptr<InterruptWatch> interrupts; // while open
    long frames = 0;                            // frames presented so far
    long last_poll_frame = -1;                  // frame count at the previous key() poll
    bool key_waiting = false;
};

Console::Console() : state(new State) { read_option_sources(state->options); }

Console::~Console() { close(); }

bool Console::option(const char *option) { return apply_option(state->options, option ? option : ""); }

void Console::open(const char *title, int width, int height, const Format &format, int pages)
{
    (void)pages;
    close();
    // A record folder that cannot be used is refused before a window opens.
    std::unique_ptr<Recorder> recorder;
    if (!state->options.record.empty())
        recorder = std::make_unique<Recorder>(state->options.record);
    std::unique_ptr<Output> output;
    if (!state->options.headless)
        output = open_display_output(title, width, height, format, state->options);
    const int pitch = picture_pitch(width, height, format);
    std::unique_ptr<uint8_t[]> own;
    if (!output) {
        // Written whole soon after, by the first frame's load.
        own.reset(new_block_written_whole(static_cast<size_t>(pitch) * height));
        if (!own)
            throw Error("could not allocate surface pixels");
        std::memset(own.get(), 0, static_cast<size_t>(pitch) * height);
    }
    auto interrupts = std::make_unique<InterruptWatch>();
    state->width = width;
    state->height = height;
    state->pitch = pitch;
    state->format = format;
    state->palette = Palette();
    state->frame = Frame();
    state->writable = false;
    state->locked = false;
    state->written_by_hand = false;
    state->own = std::move(own);
    state->interrupts = std::move(interrupts);
    state->output = std::move(output);
    state->recorder = std::move(recorder);
    state->pacer.reset(state->options.fps > 0 ? new Pacer(state->options.fps) : nullptr);
    state->frames = 0;
    state->last_poll_frame = -1;
    state->key_waiting = false;
    state->open = true;
}

void Console::close()
{
    // The frame lies in the output's memory: it goes with the output.
    state->frame = Frame();
    state->writable = false;
    state->locked = false;
    state->output.reset();
    state->own.reset();
    state->recorder.reset();
    state->interrupts.reset();
    state->open = false;
}

namespace {

// Between frames, where a signal's request to end is honoured: the frame in
// hand is out, and the run unwinds from here.
void end_if_interrupted()
{
    if (int signal = InterruptWatch::pending())
        throw Error::interrupted(signal);
}

void copy_rows(const Frame &from, const Frame &to, int row_bytes, int rows)
{
    for (int row = 0; row < rows; row++)
        std::memcpy(static_cast<uint8_t *>(to.pixels) + static_cast<size_t>(row) * to.pitch,
                    static_cast<const uint8_t *>(from.pixels) + static_cast<size_t>(row) * from.pitch,
                    static_cast<size_t>(row_bytes));
}

} // namespace

Console::State &Console::opened() const
{
    if (!state->open)
        throw Error("console is not open");
    return *state;
}

// Makes the frame in hand one the picture may be written in: as it is while
// it has not been presented, else the next the output lends. `keep` brings
// the picture along into it, for a writer that may change only some pixels.
void Console::take_writable_frame(bool keep)
{
    State &s = opened();
    if (s.writable)
        return;
    Frame next = s.output ? s.output->acquire() : Frame{s.own.get(), s.pitch, 0};
    if (keep && s.frame.pixels && next.buffer != s.frame.buffer)
        copy_rows(s.frame, next, s.width * s.format.bytes(), s.height);
    s.frame = next;
    s.writable = true;
}

void Console::update()
{
    State &s = opened();
    if (s.locked)
        throw Error("surface is already locked");
    // Shown again with nothing written since: the picture comes along into
    // a frame of its own, as an output is never handed the same frame twice.
    take_writable_frame(true);
    const Frame frame = s.frame;
    if (frame.padding && s.written_by_hand)
        set_pixel_bits(frame.pixels, frame.pitch, s.width, s.height, frame.padding);
    s.written_by_hand = false;
    if (s.pacer)
        s.pacer->wait();
    if (s.recorder)
        s.recorder->write(frame.pixels, s.width, s.height, frame.pitch, s.format);
    if (s.output) {
        s.writable = false;
        s.output->present(frame);
    }
    s.frames++;
    end_if_interrupted();
}

bool Console::key()
{
    end_if_interrupted();
    if (state->key_waiting)
        return true;
    const Options &options = state->options;
    // Polled again with nothing presented in between: the program is
    // waiting for a key and may as well sleep a little until one comes.
    bool idle = state->last_poll_frame == state->frames;
    if (options.key_after >= 0 && state->frames >= options.key_after)
        state->key_waiting = true;
    else if (state->output && state->output->key(idle))
        state->key_waiting = true;
    else if (state->open && !state->output && idle)
        // Headless, nobody can press a key: a second poll with no frame in
        // between is a program waiting for one, so let it go on.
        state->key_waiting = true;
    state->last_poll_frame = state->frames;
    return state->key_waiting;
}

void Console::pause(int milliseconds) { sleep_for(milliseconds); }

void *Console::lock()
{
    State &s = opened();
    if (s.locked)
        throw Error("surface is already locked");
    // Whoever locks may change only some pixels: the rest come along.
    take_writable_frame(true);
    s.locked = true;
    s.written_by_hand = true;
    return s.frame.pixels;
}

void Console::unlock()
{
    State &s = opened();
    if (!s.locked)
        throw Error("surface is not locked");
    s.locked = false;
}

void Console::copy(BaseSurface &surface)
{
    State &s = opened();
    // Before the first frame the picture is all 0, like any new surface's.
    if (!s.frame.pixels)
        take_writable_frame(true);
    surface.load(s.frame.pixels, s.width, s.height, s.frame.pitch, s.format, s.palette);
}

void Console::load(const void *pixels, int width, int height, int pitch, const Format &format,
                   const Palette &palette)
{
    try {
        State &s = opened();
        const Frame before = s.frame;
        const bool had_frame = s.writable;
        // The whole picture is new, so nothing of the old one comes along.
        take_writable_frame(false);
        const Frame &frame = s.frame;
        // The usual frame, a picture of the console's own size and format,
        // takes the padding bits on its way in; any other gets them after.
        const bool as_it_is =
            pixels && format == s.format && format.bits() == 32 && width == s.width && height == s.height;
        try {
            if (frame.padding && as_it_is)
                copy_pixels_setting(pixels, pitch, frame.pixels, frame.pitch, s.width, s.height, frame.padding);
            else
                convert_picture(pixels, width, height, pitch, format, palette, frame.pixels, s.width, s.height,
                                frame.pitch, s.format);
        } catch (const Error &) {
            // A refused conversion wrote nothing: the picture stays as it was.
            if (!had_frame && before.pixels && before.buffer != frame.buffer)
                copy_rows(before, frame, s.width * s.format.bytes(), s.height);
            throw;
        }
        if (frame.padding && !as_it_is)
            set_pixel_bits(frame.pixels, frame.pitch, s.width, s.height, frame.padding);
        s.written_by_hand = false;
    } catch (const Error &error) {
        throw Error("Could not load console", error);
    }
}

void Console::palette(const Palette &palette) { opened().palette = palette; }

const Palette &Console::palette() const { return opened().palette; }

int Console::width() const { return opened().width; }

int Console::height() const { return opened().height; }

int Console::pitch() const
{
    State &s = opened();
    return s.frame.pixels ? s.frame.pitch : s.pitch;
}

const Format &Console::format() const { return opened().format; }
