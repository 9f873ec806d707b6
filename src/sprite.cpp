/*
 * Turns 128x128 surfaces into sprite records. make_shad first packs colours and transparency into
 * one surface; make_struct then copies such a surface unchanged, while colorize tints its blue
 * byte and keeps its top byte. Each builder checks its surfaces before locking them, so a rejected
 * one is left untouched and unlocked.
 */
#include "sprite.h"

#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/format.h"

namespace {

const int picture_words = 16384;

// The builders read (and make_shad writes) the surface as one run of
// 128 × 128 words; anything else would take them past its pixels.
void check_picture(const Surface &surface, const char *builder)
{
    const Format picture = rgb32();
    if (surface.width() != 128 || surface.height() != 128 || surface.pitch() != 128 * 4 ||
        surface.format() != picture)
        throw Error(std::string(builder) + ": the surface is not a 128x128 picture of 32-bit 0x00RRGGBB pixels");
}

uint32_t saturated(uint32_t value, uint32_t limit) { return value > limit ? limit : value; }

} // namespace

void make_shad(Surface &couleur, Surface &shadow)
{
    check_picture(couleur, "make_shad");
    check_picture(shadow, "make_shad");
    auto *tempo1 = static_cast<uint32_t *>(shadow.lock());
    uint32_t *tempo2;
    try {
        tempo2 = static_cast<uint32_t *>(couleur.lock());
    } catch (...) {
        // The same surface twice (or one already locked elsewhere): leave
        // the mask as it was found, not locked for good.
        shadow.unlock();
        throw;
    }
    for (int i = 0; i < picture_words; i++) {
        tempo2[i] &= 0xffffff;
        // The colour's top byte must already be cleared, or it would add to the transparency: mask
        // 0x773340 over colour 0x5a102030 gives 0x40102030.
        tempo1[i] = ((tempo1[i] & 0xff) << 24) + tempo2[i];
    }
    couleur.unlock();
    shadow.unlock();
}

// The box arrives here as x1, x2, y1, y2, but in colorize as x1, y1, x2, y2; mixing them up still
// compiles, since all four are floats.
void make_struct(shmil &record, Surface &truc, float x1, float x2, float y1, float y2)
{
    check_picture(truc, "make_struct");
    record.x1 = x1;
    record.x2 = x2;
    record.y1 = y1;
    record.y2 = y2;
    std::memcpy(record.dessin, truc.lock(), sizeof record.dessin);
    truc.unlock();
    record.next = nullptr;
}

shmil make_struct(Surface &truc, float x1, float x2, float y1, float y2)
{
    shmil record;
    make_struct(record, truc, x1, x2, y1, y2);
    return record;
}

void colorize(shmil &record, Surface &zozo, float x1, float y1, float x2, float y2, uint32_t color)
{
    check_picture(zozo, "colorize");
    record.x1 = x1;
    record.y1 = y1;
    record.x2 = x2;
    record.y2 = y2;
    const auto *titi = static_cast<const uint32_t *>(zozo.lock());
    for (int i = 0; i < picture_words; i++) {
        uint32_t gris = titi[i] & 0xff;
        // Each channel is clamped in place before the sum, so no carry reaches its neighbour: grey
        // 0x20 with colour 0xf09050 gives red 0x110, cut to 0xff, and the word 0xffb070.
        uint32_t rug = saturated((color & 0xff0000) + gris * 65536, 0xff0000);
        uint32_t ver = saturated((color & 0xff00) + gris * 256, 0xff00);
        uint32_t ble = saturated((color & 0xff) + gris, 0xff);
        record.dessin[i] = (titi[i] & 0xff000000) + rug + ver + ble;
    }
    zozo.unlock();
    record.next = nullptr;
}

shmil colorize(Surface &zozo, float x1, float y1, float x2, float y2, uint32_t color)
{
    shmil record;
    colorize(record, zozo, x1, y1, x2, y2, color);
    return record;
}
