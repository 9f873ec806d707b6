/*
 * Hands an image's stored pixels to a surface, passing the palette again by itself when the image
 * is indexed.
 */
#include "image.h"

#include "error.h"

Image::Image(const char *filename)
{
    (void)filename;
    throw Error("Titan error - File does not exist");
}

Image::~Image() = default;

void Image::copy(BaseSurface &surface) const
{
    surface.load(pixels_.get(), width_, height_, pitch_, format_, palette_);
    if (indexed_)
        surface.palette(palette_);
}
