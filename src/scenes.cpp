#include "scenes.h"

void flight(Console &console, Surface &surface)
{
    (void)console;
    (void)surface;
}

void rockfall(Console &console, Surface &surface, const Format &format)
{
    (void)console;
    (void)surface;
    (void)format;
}

void finale(Console &console, Surface &surface, const Format &format)
{
    (void)console;
    (void)surface;
    (void)format;
}
