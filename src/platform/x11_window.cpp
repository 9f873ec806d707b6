/*
 * Offers no display output: opening one throws an Error at once.
 */
#include "output.h"

#include "error.h"

std::unique_ptr<Output> open_display_output(const char *, int, int, const Format &, const Options &)
{
    throw Error("Cannot open X display");
}
