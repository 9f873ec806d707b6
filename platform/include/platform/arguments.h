#pragma once

// The program's own command line, answered as the launcher answers it: the
// demo takes no arguments, but --help and --version are answered, and
// anything else refused with one line, before anything opens. Returns the
// exit status where the command line was answered or refused, -1 where the
// demo is to play.
int answer_arguments(int argc, char **argv);
