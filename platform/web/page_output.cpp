#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "output.h"
#include "platform/error.h"
#include "web/page_calls.h"

namespace {

// Where an 8-bit channel lies in a pixel word, by its mask; -1 for none
// or a mask that is not one whole byte.
int byte_shift(uint32_t mask)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (mask == 0xffu << shift)
            return shift;
    return -1;
}

// The page's canvas: one buffer of plain memory, copied out as RGBA in
// present(). The browser paints it at the animation frame present() waits
// for, unless the console's pacing waited for one already.
class PageOutput : public Output {
public:
    PageOutput(int width, int height, const Format &format)
        : width(width), height(height), memory(width, height, format),
          rgba(static_cast<size_t>(width) * height * 4), red(byte_shift(format.r())),
          green(byte_shift(format.g())), blue(byte_shift(format.b()))
    {
    }

    ~PageOutput() override { page_close(); }

    Frame acquire() override { return memory.frame(); }

    void present(const Frame &frame) override
    {
        if (!page_frame_awaited_since_last_asked())
            page_wait_for_frame(0);
        for (int y = 0; y < height; y++) {
            const auto *row =
                reinterpret_cast<const uint8_t *>(frame.pixels) + static_cast<size_t>(y) * frame.pitch;
            uint8_t *out = rgba.data() + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; x++, out += 4) {
                uint32_t word;
                std::memcpy(&word, row + static_cast<size_t>(x) * 4, 4);
                out[0] = static_cast<uint8_t>(word >> red);
                out[1] = static_cast<uint8_t>(word >> green);
                out[2] = static_cast<uint8_t>(word >> blue);
                out[3] = 0xff;
            }
        }
        page_show(rgba.data(), width, height, ++shown);
    }

    bool key(bool may_wait) override
    {
        if (page_key_pressed())
            return true;
        if (!may_wait)
            return false;
        // Nothing was presented since the last poll: the run waits for a
        // key, and the page sleeps until one comes.
        page_wait_for_key();
        return true;
    }

private:
    int width, height;
    PlainFrameMemory memory;
    std::vector<uint8_t> rgba;
    int red, green, blue;
    long shown = 0;
};

} // namespace

// The page has one display, its canvas; the display options of a window
// (scale, full screen, which server) mean nothing there.
std::unique_ptr<Output> open_display_output(const char *title, int width, int height, const Format &format,
                                            const Options &)
{
    if (format.bits() != 32 || byte_shift(format.r()) < 0 || byte_shift(format.g()) < 0 ||
        byte_shift(format.b()) < 0)
        throw Error("Cannot open display: the page shows only 32-bit pictures of 8-bit channels");
    if (!page_open(title, width, height))
        throw Error("Cannot open display: the page cannot make a canvas");
    return std::make_unique<PageOutput>(width, height, format);
}
