/*
 * Loads the picture files, builds the smaller pieces from them and links the snow tiles into a
 * list. Order matters: a picture is loaded before make_shad() or a piece uses it, and the tiles
 * exist before their pictures are compared. The list is made of malloc'ed nodes that Assets owns
 * through objptr3 and frees in its destructor. The entries of tile_pictures point into those
 * nodes, so they are good only as long as the list is.
 */
#include "assets.h"

#include <cstdlib>
#include <cstring>

#include "platform/error.h"
#include "graph.h"

namespace {

// Two heap blocks per column, upper tile over lower tile, the snow mask's
// transparency on the upper one only.
void build_snow_tiles(Assets &a)
{
    shmilptr objptr2 = nullptr; // the tail
    // Seven columns, each 50 wide: i = -3 covers -150 to -100 and i = 3 covers 150 to 200, which
    // makes fourteen nodes.
    for (int i = -3; i <= 3; i++) {
        shmilptr objptr1 = static_cast<shmilptr>(std::malloc(sizeof(shmil)));
        shmilptr objptr4 = static_cast<shmilptr>(std::malloc(sizeof(shmil)));
        // Either one may have failed alone, and free() ignores null. Nodes of earlier columns are
        // already linked from a.objptr3 and stay with Assets.
        if (!objptr1 || !objptr4) {
            std::free(objptr1);
            std::free(objptr4);
            throw Error("out of memory building the snow tiles");
        }
        // Linked before they are filled: keep the chain walkable meanwhile.
        objptr1->next = nullptr;
        objptr4->next = nullptr;
        if (!objptr2)
            a.objptr3 = objptr1;
        else
            objptr2->next = objptr1;
        make_struct(*objptr1, *a.snowsdw, 50 * i, 50 * i + 50, 80, 130);
        objptr1->next = objptr4;
        make_struct(*objptr4, *a.snow, 50 * i, 50 * i + 50, 130, 180);
        objptr2 = objptr4;
    }
}

// A 128 × 128 picture surface, made just before its image is loaded into it.
void load_picture(std::optional<Surface> &surface, const char *filename, const Format &format)
{
    surface.emplace(128, 128, format);
    loadpng(filename, *surface, format);
}

} // namespace

void build_assets(Assets &a, const Format &format)
{
    load_picture(a.snow, "neige.color.png", format);
    load_picture(a.snowsdw, "neige.shadow.png", format);
    make_shad(*a.snow, *a.snowsdw);

    build_snow_tiles(a);
    share_tile_pictures(a);

    load_picture(a.stique, "fly_spr_col.png", format);
    load_picture(a.stique_sdw, "fly_spr_sdw.png", format);
    make_shad(*a.stique, *a.stique_sdw);

    make_struct(a.plinket, *a.stique_sdw, 10, 20, 10, 30);

    load_picture(a.balle_reg, "rond.color.png", format);
    load_picture(a.balle_reg_sdw, "rond.shadow.png", format);
    make_shad(*a.balle_reg, *a.balle_reg_sdw);

    load_picture(a.coat_up, "coat_up.png", format);
    // coat_up has a single picture, so it is paired with balle_reg, which has been through
    // make_shad() once already.
    make_shad(*a.balle_reg, *a.coat_up);

    load_picture(a.coat, "coat.png", format);
    load_picture(a.coat_sdw, "coat_sdw.png", format);
    make_shad(*a.coat, *a.coat_sdw);

    make_struct(a.corps, *a.coat_sdw, 0, 75, 60, 120);

    // The four numbers here are two corners, as in 73, 73 to 87, 87 for the hand, while
    // make_struct() takes the start and end of one axis, then of the other.
    colorize(a.doigt, *a.balle_reg_sdw, 72, 80, 76, 84, 0x900000);
    colorize(a.hand, *a.balle_reg_sdw, 73, 73, 87, 87, 0x900000);
    colorize(a.bord, *a.coat_up, 14, 18, 61, 59, 0x900000);
    colorize(a.face, *a.balle_reg_sdw, 14, 18, 61, 59, 0xf09050);
    colorize(a.tete, *a.balle_reg_sdw, 1, 1, 74, 74, 0xff8000);
    colorize(a.eye1, *a.balle_reg_sdw, 15, 26, 38, 50, 0xaaaaaa);
    colorize(a.eye2, *a.balle_reg_sdw, 37, 26, 60, 50, 0xaaaaaa);
    colorize(a.pup1, *a.balle_reg_sdw, 29, 36, 34, 41, 0x000000);
    colorize(a.pup2, *a.balle_reg_sdw, 40, 36, 45, 41, 0x000000);
}

// Gives each tile, in list order, the pointer of the first tile whose picture has the same bytes,
// so equal pictures share one pointer: pictures A, B, A give A, B and the first A again. It has to
// run again whenever the list or a picture in it changes.
void share_tile_pictures(Assets &a)
{
    a.tile_pictures.clear();
    for (shmilptr tile = a.objptr3; tile; tile = tile->next) {
        const uint32_t *picture = tile->dessin;
        for (const uint32_t *earlier : a.tile_pictures)
            if (std::memcmp(earlier, tile->dessin, sizeof tile->dessin) == 0) {
                picture = earlier;
                break;
            }
        a.tile_pictures.push_back(picture);
    }
}

// The next pointer is read before its node is freed. The caller's pointer ends up null, so a
// second call does nothing.
void freetiles(shmilptr &objptr3)
{
    while (objptr3) {
        shmilptr node = objptr3;
        objptr3 = objptr3->next;
        std::free(node);
    }
}

Assets::~Assets() { freetiles(objptr3); }
