#include "graph.h"

#include "platform/image.h"

void loadpng(const char *filename, Surface &surface, Format format)
{
    (void)format; // the picture always ends in the surface's own format
    loadpng(filename, surface);
}

void loadpng(const char *filename, Surface &surface)
{
    // One step: the image kit decodes straight into a new surface, where an
    // Image held in between would only be copied over and dropped.
    Image::decode_into(filename, surface);
}
