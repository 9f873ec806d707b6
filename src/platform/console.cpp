#include "platform/console.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "platform/error.h"
#include "options.h"
#include "output.h"
#include "pacing.h"
#include "recorder.h"

struct Console::State {
    Options options;
    bool open = false;
    std::unique_ptr<Output> output;     // null when headless
    std::unique_ptr<Surface> picture;   // what was last copied onto the console; may lie in the output's memory
    // Where the output offers two memories: the other one, for the next
    // frame while the output still reads the picture. Null otherwise.
    std::unique_ptr<Surface> spare;
    void *picture_memory = nullptr, *spare_memory = nullptr;  // under picture and spare
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<Pacer> pacer;       // null when frames go out unpaced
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
    auto picture = std::make_unique<Surface>(width, height, format);
    std::unique_ptr<Output> output;
    if (!state->options.headless)
        output = open_display_output(title, width, height, format, state->options);
    void *memory = output ? output->picture_memory() : nullptr;
    void *spare_memory = memory ? output->spare_picture_memory() : nullptr;
    std::unique_ptr<Surface> spare;
    if (memory)
        // Where the display can show the picture from where it lies, a frame costs no copy.
        picture = std::make_unique<Surface>(width, height, format, memory);
    if (spare_memory)
        spare = std::make_unique<Surface>(width, height, format, spare_memory);
    std::unique_ptr<Recorder> recorder;
    if (!state->options.record.empty())
        recorder = std::make_unique<Recorder>(state->options.record);
    state->picture = std::move(picture);
    state->spare = std::move(spare);
    state->picture_memory = memory;
    state->spare_memory = spare_memory;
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
    state->spare.reset();
    state->picture_memory = state->spare_memory = nullptr;
    state->output.reset();
    state->recorder.reset();
    state->open = false;
}

namespace {

Surface &picture_of(const std::unique_ptr<Surface> &picture)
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
}

bool Console::key()
{
    if (state->key_waiting)
        return true;
    const Options &options = state->options;
    if (options.key_after >= 0 && state->frames >= options.key_after)
        state->key_waiting = true;
    else if (state->output && state->output->key())
        state->key_waiting = true;
    else if (state->open && !state->output && state->last_poll_frame == state->frames)
        // Headless, nobody can press a key: a second poll with no frame in
        // between is a program waiting for one, so let it go on.
        state->key_waiting = true;
    state->last_poll_frame = state->frames;
    return state->key_waiting;
}

void *Console::lock()
{
    Surface &picture = picture_of(state->picture);
    // What is written through the pointer must not reach a frame the
    // display is still reading.
    if (state->spare)
        state->output->wait_until_read(state->picture_memory);
    return picture.lock();
}

void Console::unlock() { picture_of(state->picture).unlock(); }

void Console::copy(BaseSurface &surface) { picture_of(state->picture).copy(surface); }

void Console::load(const void *pixels, int width, int height, int pitch, const Format &format,
                   const Palette &palette)
{
    try {
        Surface &picture = picture_of(state->picture);
        State &s = *state;
        if (s.spare && !picture.locked() && s.output->being_read(s.picture_memory)) {
            // The whole picture is new: fill the other memory, which then
            // holds the console's picture.
            s.output->wait_until_read(s.spare_memory);
            s.spare->load(pixels, width, height, pitch, format, palette);
            std::swap(s.picture, s.spare);
            std::swap(s.picture_memory, s.spare_memory);
            return;
        }
        if (s.spare)
            s.output->wait_until_read(s.picture_memory);
        picture.load(pixels, width, height, pitch, format, palette);
    } catch (const Error &error) {
        throw Error("Could not load console", error);
    }
}

void Console::palette(const Palette &palette)
{
    picture_of(state->picture).palette(palette);
    if (state->spare)
        state->spare->palette(palette);
}

const Palette &Console::palette() const { return picture_of(state->picture).palette(); }

int Console::width() const { return picture_of(state->picture).width(); }

int Console::height() const { return picture_of(state->picture).height(); }

int Console::pitch() const { return picture_of(state->picture).pitch(); }

const Format &Console::format() const { return picture_of(state->picture).format(); }
