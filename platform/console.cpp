#include "platform/console.h"

#include <memory>
#include <utility>

#include "platform/error.h"
#include "console_on_output.h"
#include "interrupt.h"
#include "options.h"
#include "output.h"
#include "pacing.h"
#include "picture_frame.h"
#include "recorder.h"

namespace {

// What an open() makes and close() lets go of: made afresh by every open().
// Destroyed in the reverse order: the picture, then the output whose
// memory it lies in, and the watch for signals last.
struct Opened {
    std::unique_ptr<InterruptWatch> interrupts;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<Pacer> pacer;   // null when frames go out unpaced, or the output keeps the pace
    std::unique_ptr<Output> output; // null when headless
    PictureFrame picture;
    Palette palette;
};

// What key() goes by; it outlasts a close(), and each open() starts it again.
struct KeyPolls {
    long frames = 0;           // frames presented so far
    long last_poll_frame = -1; // frame count at the previous key() poll
    bool key_waiting = false;
};

} // namespace

struct Console::State {
    Options options;
    std::unique_ptr<Opened> opened; // null while closed
    KeyPolls polls;
};

namespace {

// For open_console_on(): the output the open() under way is to use, instead
// of the one its options choose. Set only for the length of that call.
std::unique_ptr<Output> *handed_output = nullptr;

// Between frames, where a signal's request to end is honoured: the frame in
// hand is out, and the run unwinds from here.
void end_if_interrupted()
{
    if (int signal = InterruptWatch::pending())
        throw Error::interrupted(signal);
}

Opened &opened_or_throw(const std::unique_ptr<Opened> &opened)
{
    if (!opened)
        throw Error("console is not open");
    return *opened;
}

} // namespace

Console::Console() : state(new State) { read_option_sources(state->options); }

Console::~Console() { close(); }

bool Console::option(const char *option) { return apply_option(state->options, option ? option : ""); }

void Console::open(const char *title, int width, int height, const Format &format, int pages)
{
    (void)pages;
    close();
    auto fresh = std::make_unique<Opened>();
    // A record folder that cannot be used is refused before a window opens.
    if (!state->options.record.empty())
        fresh->recorder = std::make_unique<Recorder>(state->options.record);
    if (handed_output)
        fresh->output = std::move(*handed_output);
    else if (!state->options.headless)
        fresh->output = open_display_output(title, width, height, format, state->options);
    fresh->picture = PictureFrame(fresh->output.get(), width, height, format);
    fresh->interrupts = std::make_unique<InterruptWatch>();
    const int fps = state->options.fps;
    if (fps > 0 && !(fresh->output && fresh->output->keep_pace(fps)))
        fresh->pacer = std::make_unique<Pacer>(fps);
    state->opened = std::move(fresh);
    state->polls = KeyPolls();
}

void open_console_on(Console &console, std::unique_ptr<Output> output, int width, int height,
                     const Format &format)
{
    handed_output = &output;
    try {
        console.open("", width, height, format);
    } catch (...) {
        handed_output = nullptr;
        throw;
    }
    handed_output = nullptr;
}

void Console::close() { state->opened.reset(); }

void Console::update()
{
    Opened &o = opened_or_throw(state->opened);
    const Frame &frame = o.picture.to_present();
    if (o.pacer)
        o.pacer->wait();
    if (o.recorder)
        o.recorder->write(frame.pixels, o.picture.width(), o.picture.height(), frame.pitch, o.picture.format());
    o.picture.present();
    state->polls.frames++;
    end_if_interrupted();
}

bool Console::key()
{
    end_if_interrupted();
    KeyPolls &polls = state->polls;
    if (polls.key_waiting)
        return true;
    const Options &options = state->options;
    Output *output = state->opened ? state->opened->output.get() : nullptr;
    // Polled again with nothing presented in between: the program is
    // waiting for a key and may as well sleep a little until one comes.
    bool idle = polls.last_poll_frame == polls.frames;
    if (options.key_after >= 0 && polls.frames >= options.key_after)
        polls.key_waiting = true;
    else if (output && output->key(idle))
        polls.key_waiting = true;
    else if (state->opened && !output && idle)
        // Headless, nobody can press a key: a second poll with no frame in
        // between is a program waiting for one, so let it go on.
        polls.key_waiting = true;
    polls.last_poll_frame = polls.frames;
    return polls.key_waiting;
}

void Console::pause(int milliseconds) { sleep_for(milliseconds); }

void *Console::lock() { return opened_or_throw(state->opened).picture.lock(); }

void Console::unlock() { opened_or_throw(state->opened).picture.unlock(); }

void Console::copy(BaseSurface &surface)
{
    Opened &o = opened_or_throw(state->opened);
    const Frame &frame = o.picture.to_read();
    surface.load(frame.pixels, o.picture.width(), o.picture.height(), frame.pitch, o.picture.format(), o.palette);
}

void Console::load(const void *pixels, int width, int height, int pitch, const Format &format,
                   const Palette &palette)
{
    try {
        opened_or_throw(state->opened).picture.load(pixels, width, height, pitch, format, palette);
    } catch (const Error &error) {
        throw Error("Could not load console", error);
    }
}

void Console::palette(const Palette &palette) { opened_or_throw(state->opened).palette = palette; }

const Palette &Console::palette() const { return opened_or_throw(state->opened).palette; }

int Console::width() const { return opened_or_throw(state->opened).picture.width(); }

int Console::height() const { return opened_or_throw(state->opened).picture.height(); }

int Console::pitch() const { return opened_or_throw(state->opened).picture.pitch(); }

const Format &Console::format() const { return opened_or_throw(state->opened).picture.format(); }
