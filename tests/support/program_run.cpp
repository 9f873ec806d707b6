/*
 * Runs a program as a child process and collects its result. start_program prepares the
 * environment, arguments and paths, forks, and sets up directory, output files, signals and limits
 * in the child before exec. wait_program polls until the child ends or the deadline passes, then
 * reads back and removes the default output files. It works out their names anew from the
 * ProgramRun, so both calls need the same one.
 */
#include "program_run.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string output_path(const ProgramRun &run)
{
    return run.stdout_path.empty() ? run.dir + ".out" : run.stdout_path;
}

std::string error_path(const ProgramRun &run)
{
    return run.stderr_path.empty() ? run.dir + ".err" : run.stderr_path;
}

// What a file beside the run holds, which is then removed.
std::string take(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path.c_str());
    return text.str();
}

std::string peak_path(const ProgramRun &run) { return run.dir + ".peak"; }

void redirect(const std::string &path, int fd)
{
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || dup2(file, fd) < 0)
        _exit(126);
    close(file);
}

} // namespace

pid_t start_program(const ProgramRun &run)
{
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + run.dir};
    env.insert(env.end(), run.env.begin(), run.env.end());
    // envp and argv point into the strings of env, args and other locals, so these must not change
    // before exec. They are built before the fork because allocating memory in the child is not
    // async-signal-safe.
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::string measure = DORBO3_PEAK_MEMORY, peak = peak_path(run), program = run.program;
    std::vector<std::string> args = run.args;
    std::vector<char *> argv;
    if (run.measure_peak)
        argv = {&measure[0], &peak[0]};
    argv.push_back(&program[0]);
    for (std::string &arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    const std::string output = output_path(run), errors = error_path(run);

    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid > 0)
        return pid;
    // In the child: only async-signal-safe calls until exec.
    if (chdir(run.dir.c_str()) != 0)
        _exit(126);
    redirect(output, 1);
    redirect(errors, 2);
    // As a terminal would have them, whatever the test runner ignores.
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, SIG_DFL);
    if (run.file_size_limit >= 0) {
        // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG
        // instead of killing the program.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {static_cast<rlim_t>(run.file_size_limit), static_cast<rlim_t>(run.file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (run.address_space_kib > 0) {
        rlim_t bytes = static_cast<rlim_t>(run.address_space_kib) * 1024;
        rlimit limit = {bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached only when exec fails; 126 marks a failure in the setup before it.
    _exit(127);
}

ProgramEnd wait_program(pid_t pid, const ProgramRun &run, int seconds)
{
    ProgramEnd end;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        end.errors = "(still running after " + std::to_string(seconds) + " s: killed)\n";
    }
    // The child may exit by itself between the last poll and the kill. done is still 0 then, so
    // the run counts as timed out even though status shows a normal exit.
    end.exited = WIFEXITED(status) && done != 0;
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    if (run.measure_peak) {
        std::ifstream peak(peak_path(run));
        // A missing or unreadable number leaves max_rss_kib at 0.
        peak >> end.max_rss_kib;
        unlink(peak_path(run).c_str());
    }
    if (run.stdout_path.empty())
        end.output = take(output_path(run));
    // Appended, so that the note about a killed run stays in front.
    if (run.stderr_path.empty())
        end.errors += take(error_path(run));
    return end;
}

ProgramEnd run_program(const ProgramRun &run, int seconds)
{
    return wait_program(start_program(run), run, seconds);
}
