#include "scenes.h"

#include <cstdint>
#include <cwchar>
#include <vector>

#include "graph.h"
#include "render.h"

namespace {

// A source word equal to this, all 32 bits, is not drawn.
const uint32_t key_colour = 0xffffff;

void present(Console &console, Surface &surface)
{
    surface.unlock();
    surface.copy(console);
    console.update();
}

// The character and the fly in drawing order; the snow tiles follow them.
const shmil Assets::*const figure[] = {&Assets::corps, &Assets::tete, &Assets::hand,   &Assets::doigt,
                                       &Assets::face,  &Assets::eye1, &Assets::eye2,   &Assets::bord,
                                       &Assets::pup1,  &Assets::pup2, &Assets::plinket};

// Unlocks `surface` if an error leaves the scene while it is locked, so that
// the error, not the lock, is what ends the program. While `locked` holds,
// the surface is locked and unlock() has nothing to refuse, so the
// destructor never throws.
struct LockGuard {
    Surface &surface;
    bool locked = true;
    ~LockGuard()
    {
        if (locked)
            surface.unlock();
    }
};

} // namespace

void flight_sky(uint32_t *buffer)
{
    // A row is one colour: fill it whole. A wide character is a pixel word
    // here, and the C library's wmemset fills with the widest stores the
    // processor has (a plain loop gets the baseline's 16-byte ones).
    static_assert(sizeof(wchar_t) == sizeof(uint32_t), "a wide character is a pixel word");
    for (int j = 0; j < 200; j++)
        std::wmemset(reinterpret_cast<wchar_t *>(buffer + j * 320),
                     static_cast<wchar_t>(j * 65536 + j * 256 + (j / 2 + 155)), 320);
}

std::vector<const shmil *> flight_records(const Assets &a)
{
    std::vector<const shmil *> records;
    for (const shmil Assets::*record : figure)
        records.push_back(&(a.*record));
    for (shmilptr objptr1 = a.objptr3; objptr1; objptr1 = objptr1->next)
        records.push_back(objptr1);
    return records;
}

void draw_flight_frame(uint32_t *buffer, const Assets &a, float crx, float cry, float crz)
{
    flight_sky(buffer);
    for (const shmil Assets::*record : figure)
        affimg(a.*record, crx, cry, crz, buffer);
    size_t k = 0;
    for (shmilptr objptr1 = a.objptr3; objptr1; objptr1 = objptr1->next, k++)
        affimg_from(*objptr1, k < a.tile_pictures.size() ? a.tile_pictures[k] : objptr1->dessin, crx, cry, crz,
                    buffer);
}

// While the camera holds still on the first keyframe, the fly drifts a
// twentieth of a unit left and down each frame.
void move_fly(shmil &plinket, int C)
{
    plinket.x1 = 78 - C / 20.0 + 5;
    plinket.y1 = C / 20.0 + 72 - 5;
    plinket.x2 = plinket.x1 + 4.44;
    plinket.y2 = plinket.y1 + 3.84;
}

void flight(Console &console, Surface &surface, Assets &assets, movptr p2)
{
    double cx = 0, cy = 0, cz = 0;
    for (movptr liste = p2; !console.key() && liste; liste = liste->next)
        for (int C = 0; C < 100; C++) {
            uint32_t *buffer = static_cast<uint32_t *>(surface.lock());
            if (liste == p2 && C != 0)
                move_fly(assets.plinket, C);
            else
                interpolate(*liste, C, cx, cy, cz);
            draw_flight_frame(buffer, assets, static_cast<float>(cx), static_cast<float>(cy),
                              static_cast<float>(cz));
            present(console, surface);
        }
}

void rockfall(Console &console, Surface &surface, std::optional<Surface> &rocher, std::optional<Surface> &screen,
              const Format &format)
{
    rocher.emplace(320, 150, format);
    loadpng("rock.png", *rocher, format);
    screen.emplace(320, 200, format);
    surface.copy(*screen);

    const uint32_t *zi_rock = static_cast<const uint32_t *>(rocher->lock());
    LockGuard rock_lock{*rocher};
    for (int i = -150; i <= 29; i += 4) {
        screen->copy(surface);
        uint32_t *buffer = static_cast<uint32_t *>(surface.lock());
        // Rock row r lands on screen row i + r; rows above the screen are skipped.
        for (int j = 0; j < 48000; j++)
            if (i * 320 + j >= 0 && zi_rock[j] != key_colour)
                buffer[i * 320 + j] = zi_rock[j];
        present(console, surface);
    }
    rock_lock.locked = false;
    rocher->unlock();
    console.pause(200);
}

void finale(Console &console, Surface &surface, std::optional<Surface> &sang, const Format &format)
{
    sang.emplace(320, 200, format);
    const char *files[] = {"sang1.png", "sang2.png", "sang3.png"};
    for (int k = 0; k < 3; k++) {
        uint32_t *buffer = static_cast<uint32_t *>(surface.lock());
        {
            LockGuard screen_lock{surface};
            loadpng(files[k], *sang, format);
            screen_lock.locked = false;
        }
        const uint32_t *sangptr = static_cast<const uint32_t *>(sang->lock());
        for (int i = 0; i < 64000; i++)
            if (sangptr[i] != key_colour)
                buffer[i] = 0xff0000;
        sang->unlock();
        present(console, surface);
        if (k < 2)
            console.pause(500);
    }
}
