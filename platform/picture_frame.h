#pragma once

#include <cstdint>
#include <memory>

#include "lending_check.h"
#include "output.h"
#include "platform/format.h"
#include "platform/palette.h"

// The console's picture and the frame it lies in: the console's half of
// the handover of output.h. With an output the frame is one it lent; with
// none (headless) it is memory of the console's own, lent for good. The
// console keeps no other copy of the picture.
//
// The rules it keeps, so that nothing else in the console need know them:
//  - A frame is acquired only to be written, and only once the one in hand
//    has been presented (or there is none yet): at most one is out.
//  - present() hands the frame in hand to the output once, and from then on
//    it is the display's: the next write, or the next present(), goes into
//    a frame acquired afresh. A present() with nothing written since the
//    last shows the same picture again, carried into that new frame.
//  - Every pixel presented has the frame's padding bits. A writer of the
//    whole picture (load()) sets them on its way in, in the same pass. A
//    writer of only some pixels (lock()) finds the picture carried along
//    into a newly lent buffer, and may clear them: to_present() sets them
//    again then, and in a picture presented before anything was written.
//  - A refused load() leaves the picture as it was.
// Debug builds check that the frames go out and come back in that order
// (LendingCheck), and that a presented frame is not written before it is
// lent again.
class PictureFrame {
public:
    // No picture: the console is closed.
    PictureFrame() = default;
    // A picture of width × height in `format`, all 0 until written, whose
    // frames `output` lends; it must outlive this. With none, memory of its
    // own. Throws Error as picture_pitch() does, or when there is no memory.
    PictureFrame(Output *output, int width, int height, const Format &format);
    PictureFrame(PictureFrame &&) = default;
    PictureFrame &operator=(PictureFrame &&) = default;

    int width() const { return width_; }
    int height() const { return height_; }
    const Format &format() const { return format_; }
    // The frame's pitch where there is one, else the picture's own rows.
    int pitch() const { return frame.pixels ? frame.pitch : pitch_; }

    // The whole picture converted from another (convert_picture()); throws
    // its Error when refused, the picture then as it was.
    void load(const void *pixels, int width, int height, int pitch, const Format &format, const Palette &palette);
    // Pixel (0, 0) of the picture, to change any of its pixels until
    // unlock(). Throws "surface is already locked".
    void *lock();
    // Throws "surface is not locked".
    void unlock();
    // The picture to read, all 0 before anything was written.
    const Frame &to_read();
    // The frame present() hands over, every pixel with its padding bits
    // set; throws "surface is already locked" while locked.
    const Frame &to_present();
    // Hands the frame of to_present() to the output; headless, nothing.
    void present();

private:
    // Makes the frame in hand one the picture may be written in: as it is
    // while it has not been presented, else the next the output lends.
    // `keep` brings the picture along into it.
    void take_writable_frame(bool keep);
    void carry_picture(const Frame &from, const Frame &to) const;

    Output *output = nullptr;
    int width_ = 0, height_ = 0, pitch_ = 0;
    Format format_;
    Frame frame;
    // Lent and not yet presented (headless, always once taken): the picture
    // may be written in it.
    bool writable = false;
    bool locked = false;
    // Every pixel of the picture has the frame's padding bits (where it has
    // any): not before it is first written, since a frame is lent all 0,
    // nor after a lock(), whose writer may have cleared them.
    bool padded = false;
    std::unique_ptr<uint8_t[]> own; // the frame's memory when headless
    LendingCheck lending;
#ifndef NDEBUG
    // The frame presented last and what its pixels summed to then: it must
    // read the same when the next frame is taken.
    Frame shown;
    uint64_t shown_sum = 0;
    uint64_t sum_of(const Frame &of) const;
    void check_shown_unwritten() const;
#endif
};
