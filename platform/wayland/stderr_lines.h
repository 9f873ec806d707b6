#pragma once

#include <string>

// What a library prints on standard error by itself (libdecor: "No plugins
// found", a plugin that fails to load), kept off the terminal while this
// lives: a run that plays says nothing, and one that fails makes the lines
// part of its one line. Standard error is put back by lines() or, at the
// latest, by the destructor.
class StderrLines {
public:
    StderrLines();
    ~StderrLines();
    StderrLines(const StderrLines &) = delete;
    StderrLines &operator=(const StderrLines &) = delete;

    // Puts standard error back and returns what came meanwhile: its lines
    // joined by "; ", escaped (printable()); empty where nothing came.
    std::string lines();

private:
    void restore();
    int saved = -1;   // standard error itself, while kept off
    int kept = -1;    // what was printed meanwhile
    std::string text; // read back from it
};
