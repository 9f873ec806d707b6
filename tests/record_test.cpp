// A recorded run, however it ends, leaves only whole frame files: killed by
// SIGINT, SIGTERM or SIGHUP at any moment, stopped by a write that fails, or
// started on a folder that already holds frames.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "png_file.h"
#include "png_fixture.h"
#include "program_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

std::string frame_name(int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "%06d.png", n);
    return name;
}

// Every file in the folder is a frame, they run 1, 2, … without a gap, and
// each is a whole 320 × 200 picture. Returns how many there are.
int whole_frames(const std::string &folder)
{
    const int count = static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    for (int n = 1; n <= count; n++) {
        std::string path = folder + "/" + frame_name(n);
        if (!fs::exists(path)) {
            ADD_FAILURE() << folder << " holds " << count << " files, but no " << frame_name(n);
            return n - 1;
        }
        try {
            PngFile frame = read_png(path);
            EXPECT_EQ(frame.width, 320) << path;
            EXPECT_EQ(frame.height, 200) << path;
        } catch (const std::exception &error) {
            ADD_FAILURE() << path << " is not a whole PNG: " << error.what();
        }
    }
    return count;
}

class Record : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.dir = temp.path;
        fs::copy(std::string(DORBO3_SOURCE_DIR) + "/data", run.dir);
        frames = run.dir + "/frames";
    }

    void options(const std::string &text) { run.env = {"PTC_OPTIONS=" + text}; }

    TempDir temp{"record"};
    ProgramRun run;
    std::string frames;
};

// Waits until frame `n` is there (true), or the program has ended (false).
bool frame_comes(pid_t pid, const std::string &folder, int n)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(folder + "/" + frame_name(n))) {
        if (kill(pid, 0) != 0 || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace

// Unpaced, most of a run is spent writing frames, so a signal sent as soon
// as frame N shows up usually lands while N + 1 is being written; paced,
// while the console waits for a frame's time. (Headless, the final wait
// ends by itself; the end-to-end signals test kills a window's.)
TEST_F(Record, ASignalFinishesTheFrameInHandAndEndsWith128PlusIt)
{
    const struct {
        const char *options;
        int frame; // sent once this frame is written
    } moments[] = {
        {"headless;record frames", 1},   {"headless;record frames", 2},
        {"headless;record frames", 37},  {"headless;record frames", 130},
        {"headless;record frames", 333}, {"headless;fps 50;record frames", 3},
        {"headless;fps 50;record frames", 120},
    };
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        for (const auto &moment : moments) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " after frame " + std::to_string(moment.frame) + ", " +
                         moment.options);
            fs::remove_all(frames);
            options(moment.options);
            pid_t pid = start_program(run);
            bool sent = frame_comes(pid, frames, moment.frame) && kill(pid, signal) == 0;
            ProgramEnd end = wait_program(pid, run, 120);
            ASSERT_TRUE(sent) << "the run ended before frame " << moment.frame << ": " << end.errors;
            EXPECT_TRUE(end.exited) << "killed by signal " << end.status << " instead of ending";
            EXPECT_EQ(end.status, 128 + signal);
            EXPECT_EQ(end.errors, "");
            EXPECT_GE(whole_frames(frames), moment.frame);
        }
}

// Before its first frame the program may not yet be listening: the signal
// then ends it outright, which leaves no frame to cut.
TEST_F(Record, ASignalAtTheStartLeavesNoFileBehind)
{
    for (int delay_ms : {0, 5, 20, 60}) {
        SCOPED_TRACE("SIGTERM after " + std::to_string(delay_ms) + " ms");
        fs::remove_all(frames);
        options("headless;record frames");
        pid_t pid = start_program(run);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        kill(pid, SIGTERM);
        ProgramEnd end = wait_program(pid, run, 120);
        EXPECT_EQ(end.status, end.exited ? 128 + SIGTERM : SIGTERM);
        if (fs::exists(frames))
            whole_frames(frames);
    }
}

TEST_F(Record, AFailedWriteEndsWithOneLineNamingTheFrame)
{
    options("headless;record frames");
    // The first frames are about 28 KB, later ones up to twice that.
    run.file_size_limit = 30000;
    ProgramEnd end = run_program(run, 300);
    ASSERT_TRUE(end.exited) << end.errors;
    EXPECT_EQ(end.status, 1);
    int written = whole_frames(frames);
    EXPECT_GT(written, 0);
    EXPECT_EQ(end.errors, "error: could not write frames/" + frame_name(written + 1) + ": File too large\n");
}

TEST_F(Record, AFolderThatHoldsFramesIsRefusedBeforeTheFirstFrame)
{
    fs::create_directory(frames);
    write_file(frames + "/000007.png", "an earlier run's frame");
    // No display either: the folder is refused before any would be opened.
    options("record frames");
    ProgramEnd end = run_program(run, 120);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.errors, "error: record folder frames already holds frame files; record into an empty or new one\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(frames), fs::directory_iterator()), 1);

    write_file(run.dir + "/a file", "");
    options("headless;record a file");
    end = run_program(run, 120);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.errors, "error: could not open record folder a file: Not a directory\n");
}

// Other files may share the folder; one left half-written by a run killed
// outright (SIGKILL) is replaced.
TEST_F(Record, AFolderWithOtherFilesIsUsed)
{
    fs::create_directory(frames);
    write_file(frames + "/notes.txt", "kept");
    write_file(frames + "/.000001.png.part", "cut sh");
    options("headless;key 0;record frames");
    ProgramEnd end = run_program(run, 120);
    EXPECT_EQ(end.status, 0) << end.errors;
    fs::remove(frames + "/notes.txt");
    // No flight: the rock's 45 frames and the three splashes.
    EXPECT_EQ(whole_frames(frames), 48);
}
