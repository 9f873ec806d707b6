#include "graph.h"

#include "image.h"

void loadpng(const char *filename, Surface &surface, Format format)
{
    (void)format; // the picture always ends in the surface's own format
    loadpng(filename, surface);
}

void loadpng(const char *filename, Surface &surface)
{
    // A throwing constructor frees the storage itself; nothing reaches the surface.
    Image *loader = new Image(filename);
    try {
        loader->copy(surface);
    } catch (...) {
        delete loader;
        throw;
    }
    delete loader;
}
