#pragma once

// One camera keyframe: where the camera starts and where it heads during a
// segment of 100 frames (offset in x, offset in y, zoom).
struct movdef {
    double x1;
    double x2;
    double y1;
    double y2;
    double z1;
    double z2;
    movdef *next; // null in the last keyframe
};
typedef movdef mov;
typedef movdef *movptr;

// Reads the keyframes of a camera path file, in file order: a flag 0 and six
// numbers per keyframe ("%d" × 4, then "%f" × 2 read as single precision),
// ended by a non-zero flag. Returns the head, null when there is none.
// A file that cannot be opened or read, that is larger than 16 MiB, or that
// is a FIFO, a device or a socket (refused without waiting on it), throws
// Error naming it and the reason; a keyframe cut short by the end of the
// file or by something that is not a number is dropped, and reading stops
// there.
movptr readcam(const char *filename);

// The camera of frame C (0–99) of a keyframe.
void interpolate(const mov &liste, int C, double &cx, double &cy, double &cz);

// Releases the list node by node from its head.
void freecam(movptr p2);
