// peak_memory FILE PROGRAM [ARGS...]: runs PROGRAM, writes its peak
// resident memory in KiB to FILE, and ends as it ended (its exit status, or
// 128 + the signal that ended it).
//
// A child's peak counts the memory of the process it was forked from, up
// to its exec: a test that holds large files in memory would measure them
// too. Forked from this small program instead, the figure is the program's.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_memory FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage = {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 126;
    if (FILE *file = std::fopen(argv[1], "w")) {
        std::fprintf(file, "%ld\n", usage.ru_maxrss);
        std::fclose(file);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
