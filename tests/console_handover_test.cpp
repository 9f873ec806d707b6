#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "console_on_output.h"
#include "lending_check.h"
#include "output.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/surface.h"
#include "support.h"

// The console's side of the handover (output.h), driven through the console
// by scripted sequences against an output of the tests' own that notes
// every call and every rule broken.

namespace {

// 19 pixels a row: the padding bits are set sixteen pixels a step and then
// one at a time, and both must be seen.
constexpr int width = 19, height = 3;
constexpr uint32_t alpha = 0xff000000u;

// What the outputs saw, kept by the test: an output goes with the console
// that owns it, the record does not.
struct Seen {
    std::vector<std::string> calls;           // "acquire 1", "present 1", … in order
    std::vector<std::string> broken;          // each rule broken, in words
    std::vector<std::vector<uint32_t>> shown; // every presented picture
};

// A display of `buffers` picture-sized buffers, rows `gap` bytes longer
// than the picture's, all 0 at first, lent in turn (the one presented
// longest ago first, as a window's two shared images are). A presented
// buffer is the display's to read until it is lent again: its checksum is
// taken when it is presented, and must be the same then.
class RecordingOutput : public Output {
public:
    RecordingOutput(Seen &seen, int buffers, uint32_t padding, int gap)
        : seen(seen), padding(padding), pitch(width * 4 + gap), memory(buffers),
          reading(static_cast<size_t>(buffers), false), sums(static_cast<size_t>(buffers), 0)
    {
        for (auto &bytes : memory)
            bytes.assign(static_cast<size_t>(pitch) * height, 0);
    }

    Frame acquire() override
    {
        seen.calls.push_back("acquire " + std::to_string(next));
        if (out >= 0)
            seen.broken.push_back("acquire() while buffer " + std::to_string(out) + " is out");
        check_unread();
        const int index = next;
        next = (next + 1) % static_cast<int>(memory.size());
        out = index;
        reading[index] = false;
        return Frame{memory[index].data(), pitch, index, padding};
    }

    void present(const Frame &frame) override
    {
        const int index = frame.buffer;
        seen.calls.push_back("present " + std::to_string(index));
        if (index < 0 || index >= static_cast<int>(memory.size()) || frame.pixels != memory[index].data() ||
            frame.pitch != pitch) {
            seen.broken.push_back("present() of a frame that is none of the output's buffers");
            return;
        }
        if (index != out)
            seen.broken.push_back(
                "present() of buffer " + std::to_string(index) +
                (reading[index] ? ", presented already and not lent since" : ", which was never lent"));
        out = -1;
        std::vector<uint32_t> picture = pixels(index);
        for (size_t i = 0; i < picture.size(); i++)
            if ((picture[i] & padding) != padding) {
                seen.broken.push_back("buffer " + std::to_string(index) + " presented with pixel " +
                                      std::to_string(i) + " lacking the padding bits");
                break;
            }
        seen.shown.push_back(picture);
        reading[index] = true;
        sums[index] = checksum(index);
    }

    bool key(bool) override
    {
        seen.calls.push_back("key");
        return false;
    }

    // Every buffer the display reads is as it was presented.
    void check_unread()
    {
        for (size_t i = 0; i < memory.size(); i++)
            if (reading[i] && checksum(static_cast<int>(i)) != sums[i]) {
                seen.broken.push_back("buffer " + std::to_string(i) + " written while the display reads it");
                sums[i] = checksum(static_cast<int>(i)); // said once
            }
    }

private:
    std::vector<uint32_t> pixels(int index) const
    {
        std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; y++)
            std::memcpy(&picture[static_cast<size_t>(y) * width],
                        memory[index].data() + static_cast<size_t>(y) * pitch, width * 4);
        return picture;
    }

    uint64_t checksum(int index) const
    {
        uint64_t sum = 0xcbf29ce484222325u;
        for (uint32_t pixel : pixels(index))
            sum = (sum ^ pixel) * 0x100000001b3u;
        return sum;
    }

    Seen &seen;
    const uint32_t padding;
    const int pitch;
    std::vector<std::vector<uint8_t>> memory;
    std::vector<bool> reading;
    std::vector<uint64_t> sums;
    int next = 0;
    int out = -1;
};

struct OutputKind {
    const char *name;
    int buffers;
    uint32_t padding;
    int gap;
};

const OutputKind output_kinds[] = {
    {"TwoBuffersPadded", 2, alpha, 0},
    {"TwoBuffersGappedRows", 2, 0, 8},
    {"OneBufferPaddedGappedRows", 1, alpha, 12},
    {"OneBuffer", 1, 0, 0},
};

enum class Step {
    Load,          // a new picture of the console's size and format
    LoadStretched, // a 1 × 1 picture, stretched over the whole
    LoadRefused,   // a load the conversion refuses
    Lock,          // lock() and a few pixels written, without their padding bits
    Unlock,
    Copy, // the picture read back onto a surface
    Update,
    UpdateLocked, // update() while locked: refused
    OpenAgain,    // open() again, on a fresh output of the same kind
};

const char *name_of(Step step)
{
    switch (step) {
    case Step::Load:
        return "load";
    case Step::LoadStretched:
        return "load stretched";
    case Step::LoadRefused:
        return "refused load";
    case Step::Lock:
        return "lock and write";
    case Step::Unlock:
        return "unlock";
    case Step::Copy:
        return "copy";
    case Step::Update:
        return "update";
    case Step::UpdateLocked:
        return "update while locked";
    case Step::OpenAgain:
        return "open again";
    }
    return "?";
}

struct Script {
    const char *name;
    std::vector<Step> steps;
};

using S = Step;
const Script scripts[] = {
    {"LoadThenUpdate", {S::Load, S::Update, S::Load, S::Update, S::Load, S::Update}},
    // The last picture again, in a frame of its own each time.
    {"UpdateTwiceWithNothingWrittenBetween", {S::Load, S::Update, S::Update, S::Update, S::Copy}},
    {"UpdateBeforeAnythingIsWrittenShowsBlack", {S::Update, S::Update, S::Copy}},
    // A writer of some pixels finds the rest of the picture, and its
    // pixels get the padding bits.
    {"LockThenUpdate", {S::Load, S::Update, S::Lock, S::Unlock, S::Update, S::Lock, S::Unlock, S::Update}},
    {"LockBeforeAnythingIsPresented", {S::Lock, S::Unlock, S::Lock, S::Unlock, S::Update, S::Copy}},
    {"LockAfterPresentingTwice", {S::Load, S::Update, S::Update, S::Lock, S::Unlock, S::Copy, S::Update}},
    {"UpdateWhileLockedIsRefused", {S::Load, S::Lock, S::UpdateLocked, S::Unlock, S::Update, S::Update}},
    {"LoadOverWhatWasLocked", {S::Load, S::Update, S::Lock, S::Unlock, S::Load, S::Update}},
    {"LockOverAStretchedLoad", {S::LoadStretched, S::Lock, S::Unlock, S::Update, S::LoadStretched, S::Update}},
    // A refused load keeps the picture, whether its frame was presented
    // or not, and before anything was written.
    {"RefusedLoadAfterUpdate", {S::Load, S::Update, S::LoadRefused, S::Copy, S::Update, S::Update}},
    {"RefusedLoadBeforeUpdate", {S::Load, S::LoadRefused, S::Update, S::LoadRefused, S::LoadRefused, S::Update}},
    {"RefusedLoadOverALockedWrite", {S::Load, S::Update, S::Lock, S::Unlock, S::LoadRefused, S::Update}},
    {"RefusedLoadFirst", {S::LoadRefused, S::Copy, S::Update}},
    {"CopyReadsThePicture",
     {S::Copy, S::Load, S::Copy, S::Update, S::Copy, S::Lock, S::Copy, S::Unlock, S::Update}},
    // Nothing of the last run is seen again.
    {"OpenAgain", {S::Load, S::Update, S::Lock, S::OpenAgain, S::Copy, S::Update, S::Load, S::Update}},
};

class Handover : public ::testing::TestWithParam<std::tuple<OutputKind, Script>> {
protected:
    void SetUp() override
    {
        // Nothing from this machine's option files or environment.
        setenv("HOME", home.path.c_str(), 1);
        unsetenv("PTC_OPTIONS");
        console = std::make_unique<Console>();
        open();
    }

    void open()
    {
        const OutputKind &kind = std::get<0>(GetParam());
        auto made = std::make_unique<RecordingOutput>(seen, kind.buffers, kind.padding, kind.gap);
        output = made.get();
        open_console_on(*console, std::move(made), width, height, rgb32());
        picture.assign(static_cast<size_t>(width) * height, 0);
    }

    // Pictures and written pixels differ from step to step, and leave the
    // padding byte 0, so that the console must set it.
    uint32_t colour(size_t step, size_t pixel) const
    {
        return static_cast<uint32_t>((step + 1) * 0x0b1d2f + pixel * 0x010305) & 0x00ffffffu;
    }

    void run(Step step, size_t at)
    {
        switch (step) {
        case Step::Load: {
            std::vector<uint32_t> source(picture.size());
            for (size_t i = 0; i < source.size(); i++)
                source[i] = colour(at, i);
            console->load(source.data(), width, height, width * 4, rgb32(), Palette());
            picture = source;
            break;
        }
        case Step::LoadStretched: {
            const uint32_t one = colour(at, 0);
            console->load(&one, 1, 1, 4, rgb32(), Palette());
            picture.assign(picture.size(), one);
            break;
        }
        case Step::LoadRefused:
            EXPECT_THROW(console->load(nullptr, width, height, width * 4, rgb32(), Palette()), Error);
            break;
        case Step::Lock: {
            auto *rows = static_cast<uint8_t *>(console->lock());
            const size_t pitch = static_cast<size_t>(console->pitch());
            for (size_t i : {size_t(0), size_t(width + 3), picture.size() - 1}) {
                const uint32_t written = colour(at, i);
                std::memcpy(rows + (i / width) * pitch + (i % width) * 4, &written, 4);
                picture[i] = written;
            }
            break;
        }
        case Step::Unlock:
            console->unlock();
            break;
        case Step::Copy: {
            Surface copy(width, height, rgb32());
            console->copy(copy);
            const auto *words = static_cast<const uint32_t *>(copy.lock());
            expect_picture(std::vector<uint32_t>(words, words + picture.size()), "the copy");
            copy.unlock();
            break;
        }
        case Step::Update: {
            const size_t shown = seen.shown.size();
            console->update();
            ASSERT_EQ(seen.shown.size(), shown + 1) << "update() presented no frame, or more than one";
            expect_picture(seen.shown.back(), "the presented frame");
            break;
        }
        case Step::UpdateLocked: {
            const size_t calls = seen.calls.size();
            EXPECT_THROW(console->update(), Error);
            EXPECT_EQ(seen.calls.size(), calls) << "a refused update() still went to the output";
            break;
        }
        case Step::OpenAgain:
            open();
            break;
        }
    }

    // The console's picture, its padding bits aside: those the output
    // checks on every frame presented.
    void expect_picture(const std::vector<uint32_t> &got, const char *what)
    {
        const uint32_t padding = std::get<0>(GetParam()).padding;
        for (size_t i = 0; i < picture.size(); i++)
            if ((got[i] & ~padding) != (picture[i] & ~padding)) {
                ADD_FAILURE() << what << " differs from the picture at pixel " << i << ": 0x" << std::hex
                              << got[i] << " instead of 0x" << picture[i];
                return;
            }
    }

    std::string calls() const
    {
        std::string all;
        for (const auto &call : seen.calls)
            all += (all.empty() ? "" : ", ") + call;
        return all;
    }

    TempDir home{"handover"};
    Seen seen;
    std::unique_ptr<Console> console;
    RecordingOutput *output = nullptr; // the console's
    std::vector<uint32_t> picture;     // what the console's picture should be
};

TEST_P(Handover, KeepsTheRulesAfterEveryStep)
{
    const Script &script = std::get<1>(GetParam());
    for (size_t at = 0; at < script.steps.size(); at++) {
        const Step step = script.steps[at];
        SCOPED_TRACE("step " + std::to_string(at + 1) + ", " + name_of(step));
        run(step, at);
        output->check_unread();
        for (const auto &rule : seen.broken)
            ADD_FAILURE() << rule << "; the calls: " << calls();
        if (HasFailure())
            return;
    }
}

std::string case_name(const ::testing::TestParamInfo<Handover::ParamType> &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Handover,
                         ::testing::Combine(::testing::ValuesIn(output_kinds), ::testing::ValuesIn(scripts)),
                         case_name);

// The debug builds' checks stop the program where a rule is broken. They
// exist only there, so these tests too: the sanitizer stage's debug build
// runs them.
#ifndef NDEBUG

TEST(LendingCheckDeathTest, StopsAtABrokenRule)
{
    uint32_t memory[2] = {};
    const Frame first{&memory[0], 4, 0}, second{&memory[1], 4, 1};
    EXPECT_DEATH(
        {
            LendingCheck check;
            check.presented(first);
        },
        "presented that was not lent");
    EXPECT_DEATH(
        {
            LendingCheck check;
            check.lent(first);
            check.lent(second);
        },
        "lent while another is out");
    EXPECT_DEATH(
        {
            LendingCheck check;
            check.lent(first);
            check.presented(second);
        },
        "not the one lent");
    EXPECT_DEATH(
        {
            LendingCheck check;
            check.lent(first);
            check.presented(first);
            check.presented(first);
        },
        "presented that was not lent");
    // Kept, it says nothing.
    LendingCheck check;
    for (const Frame &frame : {first, second, first}) {
        check.presented(check.lent(frame));
    }
}

TEST(LendingCheckDeathTest, ConsoleStopsAtAWriteIntoAPresentedFrame)
{
    TempDir home{"handover"};
    setenv("HOME", home.path.c_str(), 1);
    unsetenv("PTC_OPTIONS");
    EXPECT_DEATH(
        {
            Seen seen;
            Console console;
            open_console_on(console, std::make_unique<RecordingOutput>(seen, 2, 0, 0), width, height, rgb32());
            auto *pixels = static_cast<uint32_t *>(console.lock());
            console.unlock();
            console.update();
            pixels[0] = 1; // the frame the display now reads
            console.update();
        },
        "presented frame written before it was lent again");
}
#endif

} // namespace
