/*
 * The constructors throw Error for a pixel size they do not accept, and equality keeps 8-bit
 * direct colour apart from 8-bit indexed.
 */
#include "platform/format.h"

#include "platform/error.h"

Format::Format(int bits) : bits_(bits), direct_(false)
{
    if (bits != 8)
        throw Error("unsupported bits per pixel");
}

Format::Format(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    : bits_(bits), direct_(true), r_(r), g_(g), b_(b), a_(a)
{
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw Error("unsupported bits per pixel");
}

bool Format::operator==(const Format &other) const
{
    if (bits_ != other.bits_ || direct_ != other.direct_)
        return false;
    // Both are non-direct here, so their masks are still 0 and have nothing to compare.
    if (!direct_)
        return true;
    return r_ == other.r_ && g_ == other.g_ && b_ == other.b_ && a_ == other.a_;
}
