#pragma once

#include "picture_fit.h"

// The way a window's frames take to the X server: where the console's
// frames live, and who enlarges the picture to the window. Chosen once, when
// the window is made, from what the server offers; a resize changes only who
// enlarges, never where the frames live, which are the output's for as long
// as it lasts. Plain numbers, so the choice is tested without a server.

// Where the console's frames live, lent to it by acquire().
enum class FrameHome {
    // The server-scale pixmap's two shared-memory images
    // (x11/server_scale.cpp): the server copies a frame into the pixmap
    // straight from the console's memory.
    pixmap_images,
    // The window's two shared-memory images (x11/image_puts.cpp), put into
    // the window as they are.
    window_images,
    // One buffer of plain memory that every present() copies, converts or
    // scales out of into an image of its own.
    plain_memory,
};

// Who enlarges the picture to the rectangle it is shown in.
enum class Enlarger {
    // The X server, through RENDER: it draws its pixmap of the picture into
    // the window by a whole factor (1 included).
    server,
    // The program, with scale_picture() (pixels/scale.cpp), into a
    // window-sized image: no RENDER for this window, or a window smaller
    // than the picture, which RENDER's whole factors cannot fill.
    program,
    // Nobody: the picture is shown at its own size.
    nobody,
};

// What the window found out about the server before choosing.
struct RouteFacts {
    // RENDER 0.6 or later (transforms and filters), with a picture format for
    // the window's visual.
    bool render = false;
    // The widest colour channel of the window's visual, in bits: 8 on most
    // screens, 10 on a 30-bit one.
    int channel_bits = 8;
    // MIT-SHM, in the server's byte order: the program's shared segments can
    // be put from.
    bool shared_memory = false;
    // The picture is shown at its own size for good: a window over a
    // switched video mode, which is never resized.
    bool fixed_size = false;
};

struct Route {
    FrameHome frames = FrameHome::plain_memory;
    // The server holds a pixmap of the picture that it can draw enlarged.
    bool server_pixmap = false;
    // Who enlarges at the placement the window has now.
    Enlarger enlarger = Enlarger::nobody;
};

// The route for a picture_width × picture_height picture shown at
// `placement`:
//  - The server enlarges wherever it has RENDER for a window of 8-bit
//    channels that may be resized: a software server scales into wider
//    channels (a 10-bit screen's) by its slow generic path, many times the
//    program's own cost. The frames then live in its pixmap's shared
//    images, or without MIT-SHM in plain memory that is put into the pixmap.
//  - Else, where the window opens at the picture's own size, in the
//    window's shared images, put as they are; else in plain memory that the
//    program scales from.
// The images of a shared home may still not be had (an attach refused, a
// format or row layout of the server's that is not the console's): the
// frames then live in plain memory, on the same route otherwise.
Route choose_route(const RouteFacts &facts, const Placement &placement, int picture_width, int picture_height);

// Who enlarges the picture at `placement`, for a window that does (or does
// not) have the server's pixmap: the server at a whole factor, the program
// in a window smaller than the picture (or without the pixmap at any other
// size), nobody at the picture's own size without it.
Enlarger enlarger_at(bool server_pixmap, const Placement &placement, int picture_width, int picture_height);
