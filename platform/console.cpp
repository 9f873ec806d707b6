#include "platform/console.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/error.h"
#include "interrupt.h"
#include "options.h"
#include "output.h"
#include "pacing.h"
#include "pixels/convert.h"
#include "recorder.h"

struct Console::State {
    Options options;
    bool open = false;
    std::unique_ptr<Output> output;     // null when headless
    // What was last copied onto the console: in memory of its own, or in the
    // output's, which then changes from frame to frame.
    std::optional<Surface> picture;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<Pacer> pacer;       // null when frames go out unpaced
    std::unique_ptr<InterruptWatch> interrupts; // while open
    long frames = 0;                    // frames presented so far
    long last_poll_frame = -1;          // frame count at the previous key() poll
    bool key_waiting = false;
};

Console::Console() : state(new State)
{
    read_option_sources(state->options);
}

Console::~Console() noexcept(false)
{
    // The picture may be left locked by an error; the console's own storage
    // is not the demo's to unlock, so don't turn that into a second error.
    if (state->picture && std::uncaught_exceptions() == 0) {
        try {
            state->picture->unlock();
        } catch (const Error &) {
        }
    }
    close();
}

bool Console::option(const char *option)
{
    return apply_option(state->options, option ? option : "");
}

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
    auto interrupts = std::make_unique<InterruptWatch>();
    // Where the display can show the picture from where it lies, a frame costs no copy.
    void *memory = output ? output->free_picture_memory() : nullptr;
    if (memory)
        state->picture.emplace(width, height, format, memory);
    else
        state->picture.emplace(width, height, format);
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
    // The picture first: it may lie in the output's memory.
    if (state->picture) {
        try {
            state->picture->unlock();
        } catch (const Error &) {
        }
        state->picture.reset();
    }
    state->output.reset();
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

Surface &picture_of(std::optional<Surface> &picture)
{
    if (!picture)
        throw Error("console is not open");
    return *picture;
}

} // namespace

void Console::update()
{
    Surface &picture = picture_of(state->picture);
    const void *pixels = picture.lock();
    try {
        if (state->pacer)
            state->pacer->wait();
        if (state->recorder)
            state->recorder->write(pixels, picture.width(), picture.height(), picture.pitch(),
                                   picture.format());
        if (state->output)
            state->output->present(pixels, picture.width(), picture.height(), picture.pitch(),
                                   picture.format());
    } catch (...) {
        picture.unlock();
        throw;
    }
    picture.unlock();
    state->frames++;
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

namespace {

// Memory the display has finished reading, where the output keeps the
// picture in memory of its own and the picture does not lie there already:
// what is written next must not reach a frame the display may still be
// reading. Null where the picture may stay where it is. `current` is where
// the picture lies.
void *free_memory_elsewhere(Output *output, Surface &picture, const void *&current)
{
    // A locked picture stays put: its memory was made free by lock().
    if (!output || picture.locked())
        return nullptr;
    void *memory = output->free_picture_memory();
    if (!memory)
        return nullptr;
    current = picture.lock();
    picture.unlock();
    return memory == current ? nullptr : memory;
}

// The picture, as it is, now over `memory`, which already holds its pixels.
void move_picture(std::optional<Surface> &picture, void *memory)
{
    const Palette palette = picture->palette();
    const int width = picture->width(), height = picture->height();
    const Format format = picture->format();
    picture.emplace(width, height, format, memory);
    picture->palette(palette);
}

} // namespace

void *Console::lock()
{
    Surface &picture = picture_of(state->picture);
    const void *current = nullptr;
    if (void *memory = free_memory_elsewhere(state->output.get(), picture, current)) {
        // Whoever locks may change only some pixels: the rest come along.
        std::memcpy(memory, current, static_cast<size_t>(picture.pitch()) * picture.height());
        move_picture(state->picture, memory);
    }
    return state->picture->lock();
}

void Console::unlock() { picture_of(state->picture).unlock(); }

void Console::copy(BaseSurface &surface) { picture_of(state->picture).copy(surface); }

void Console::load(const void *pixels, int width, int height, int pitch, const Format &format,
                   const Palette &palette)
{
    try {
        Surface &picture = picture_of(state->picture);
        const void *current = nullptr;
        void *memory = free_memory_elsewhere(state->output.get(), picture, current);
        if (!memory) {
            picture.load(pixels, width, height, pitch, format, palette);
            return;
        }
        // The whole picture is new, so nothing of the old one comes along;
        // the picture moves only once the conversion is done, and stays
        // where it was should the conversion be refused.
        convert_picture(pixels, width, height, pitch, format, palette, memory, picture.width(),
                        picture.height(), picture.pitch(), picture.format());
        move_picture(state->picture, memory);
    } catch (const Error &error) {
        throw Error("Could not load console", error);
    }
}

void Console::palette(const Palette &palette)
{
    picture_of(state->picture).palette(palette);
}

const Palette &Console::palette() const { return picture_of(state->picture).palette(); }

int Console::width() const { return picture_of(state->picture).width(); }

int Console::height() const { return picture_of(state->picture).height(); }

int Console::pitch() const { return picture_of(state->picture).pitch(); }

const Format &Console::format() const { return picture_of(state->picture).format(); }
