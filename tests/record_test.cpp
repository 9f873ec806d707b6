// A recorded run, however it ends, leaves only whole frame files: killed by
// SIGINT, SIGTERM or SIGHUP at any moment, stopped by a write that fails, or
// started on a folder that already holds frames.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <poll.h>
#include <regex>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "png_corpus.h"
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

bool is_frame_name(const std::string &name)
{
    static const std::regex frame(R"([0-9]{6}\.png)");
    return std::regex_match(name, frame);
}

// The `count` frames run 1, 2, … without a gap and each is a whole 320 × 200
// picture. Returns how many there are, up to the first missing one.
int check_frames(const std::string &folder, int count, const char *what)
{
    for (int n = 1; n <= count; n++) {
        std::string path = folder + "/" + frame_name(n);
        if (!fs::exists(path)) {
            ADD_FAILURE() << folder << " holds " << count << " " << what << ", but no " << frame_name(n);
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

// Every file in the folder is a frame, and they are whole and without a gap.
int whole_frames(const std::string &folder)
{
    return check_frames(folder,
                        static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())),
                        "files");
}

// The files under a frame's name (000001.png, …) are whole and without a
// gap; other files, such as what a run killed outright left under a
// temporary name, are not looked at.
int whole_frames_by_name(const std::string &folder)
{
    int count = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        count += is_frame_name(entry.path().filename().string());
    return check_frames(folder, count, "frame files");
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
        {"headless;record frames", 1},          {"headless;record frames", 2},
        {"headless;record frames", 37},         {"headless;record frames", 130},
        {"headless;record frames", 333},        {"headless;fps 50;record frames", 3},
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
    EXPECT_EQ(end.errors,
              "error: record folder frames already holds frame files; record into an empty or new one\n");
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

// A folder being recorded into is that run's alone: of two runs started
// together, one records the whole run and the other is refused before its
// first frame. The claim ends with the process, even one killed outright:
// after a SIGKILL the next run is refused for the frames it finds, as any
// run would be, and not for a claim nobody holds any more.
TEST_F(Record, AFolderBeingRecordedIntoRefusesASecondRun)
{
    const std::string taken =
        "error: record folder frames is being recorded into by another run; record into another folder\n";
    const std::string holds =
        "error: record folder frames already holds frame files; record into an empty or new one\n";
    options("headless;record frames");
    ProgramRun first = run, second = run;
    first.stderr_path = run.dir + "/first.err";
    second.stderr_path = run.dir + "/second.err";
    pid_t one = start_program(first), two = start_program(second);
    // Each run's standard error goes to a file of its own, read here.
    const auto ended = [](pid_t pid, const ProgramRun &which, int seconds) {
        ProgramEnd end = wait_program(pid, which, seconds);
        end.errors = read_bytes(which.stderr_path);
        return end;
    };
    ProgramEnd ends[] = {ended(one, first, 300), ended(two, second, 300)};
    ASSERT_TRUE(ends[0].exited && ends[1].exited) << ends[0].errors << ends[1].errors;
    int recorded = ends[0].status == 0 ? 0 : 1;
    EXPECT_EQ(ends[recorded].status, 0) << ends[recorded].errors;
    EXPECT_EQ(ends[recorded].errors, "");
    EXPECT_EQ(ends[1 - recorded].status, 1);
    EXPECT_EQ(ends[1 - recorded].errors, taken);
    EXPECT_EQ(whole_frames(frames), 948);

    fs::remove_all(frames);
    pid_t killed = start_program(first);
    ASSERT_TRUE(frame_comes(killed, frames, 1)) << "the run ended before its first frame";
    ProgramEnd refused = ended(start_program(second), second, 120);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, taken);
    kill(killed, SIGKILL);
    wait_program(killed, first, 120);
    refused = ended(start_program(second), second, 120);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, holds);
}

// A frame's file is never made, written or closed under its final name: it
// arrives there by a rename only, and is whole the moment it does. The
// folder is watched (inotify) for the whole run, and each frame is read as
// soon as it arrives, while the next is being written.
TEST_F(Record, AFrameAppearsUnderItsNameOnlyWhenWhole)
{
    fs::create_directory(frames);
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, frames.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
    options("headless;record frames");
    pid_t pid = start_program(run);

    int arrived = 0;
    std::set<std::string> written_in_place;
    bool lost = false;
    alignas(inotify_event) char buffer[64 * 1024];
    // Reads until the program has ended and every event it caused is in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (bool ended = false;;) {
        // Ended: whatever it caused is queued by now.
        siginfo_t child = {};
        ended = ended || (waitid(P_PID, pid, &child, WEXITED | WNOHANG | WNOWAIT) == 0 && child.si_pid == pid);
        pollfd ready = {watch, POLLIN, 0};
        poll(&ready, 1, 100);
        ssize_t got = read(watch, buffer, sizeof buffer);
        if (got <= 0) {
            if (ended || std::chrono::steady_clock::now() > deadline)
                break;
            continue;
        }
        for (char *at = buffer; at < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            at += sizeof(inotify_event) + event->len;
            lost = lost || (event->mask & IN_Q_OVERFLOW);
            std::string name = event->len ? event->name : "";
            if (!is_frame_name(name))
                continue;
            if (event->mask & (IN_CREATE | IN_CLOSE_WRITE)) {
                written_in_place.insert(name);
            } else if (event->mask & IN_MOVED_TO) {
                arrived++;
                try {
                    PngFile frame = read_png(frames + "/" + name);
                    EXPECT_EQ(frame.width * frame.height, 320 * 200) << name;
                } catch (const std::exception &error) {
                    ADD_FAILURE() << name << " was not whole when it arrived: " << error.what();
                }
            }
        }
    }
    close(watch);
    ProgramEnd end = wait_program(pid, run, 10);
    EXPECT_FALSE(lost) << "the watch lost events";
    EXPECT_TRUE(written_in_place.empty()) << "written under its final name: " << *written_in_place.begin();
    EXPECT_EQ(end.errors, "");
    // The whole run: every frame came by a rename.
    EXPECT_EQ(arrived, 948);
    EXPECT_EQ(whole_frames(frames), 948);
}

// Killed outright (SIGKILL), the program finishes nothing: what it was
// writing stays under its temporary name, and every file under a frame's
// name is whole.
TEST_F(Record, AfterSIGKILLOnlyWholeFramesHaveFrameNames)
{
    for (int frame : {1, 2, 37, 130, 333}) {
        SCOPED_TRACE("SIGKILL after frame " + std::to_string(frame));
        fs::remove_all(frames);
        options("headless;record frames");
        pid_t pid = start_program(run);
        bool sent = frame_comes(pid, frames, frame) && kill(pid, SIGKILL) == 0;
        ProgramEnd end = wait_program(pid, run, 120);
        ASSERT_TRUE(sent) << "the run ended before frame " << frame << ": " << end.errors;
        EXPECT_FALSE(end.exited);
        EXPECT_EQ(end.status, SIGKILL);
        EXPECT_GE(whole_frames_by_name(frames), frame);
    }
}
