#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/format.h"
#include "sprite.h"
#include "platform/surface.h"

// Everything the flight draws, built once at start-up. The image surfaces
// are made just before their pictures load, so they start out empty; they
// are declared in the order they are made and go in the reverse order.
struct Assets {
    std::optional<Surface> snow, snowsdw;
    std::optional<Surface> stique, stique_sdw;
    std::optional<Surface> balle_reg, balle_reg_sdw;
    std::optional<Surface> coat_up;
    std::optional<Surface> coat, coat_sdw;

    shmilptr objptr3 = nullptr; // the snow-tile chain: two rows of seven
    // Where each tile of the chain, in its order, is drawn from: the picture
    // of the first tile that holds one equal to its own. The chain repeats
    // two pictures, and a frame that reads them from two places instead of
    // fourteen keeps far fewer cache lines. Made with the chain; a chain
    // changed later needs share_tile_pictures() again.
    std::vector<const uint32_t *> tile_pictures;

    shmil plinket; // the fly; only its box changes later
    shmil corps, doigt, hand, bord, face, tete, eye1, eye2, pup1, pup2;

    Assets() = default;
    Assets(const Assets &) = delete;
    Assets &operator=(const Assets &) = delete;
    // Releases a snow-tile chain still held, if an error cut the run short.
    ~Assets();
};

// Loads the nine images from the working directory, merges them with their
// masks, and builds the snow-tile chain and the sprite records, in that
// order (later steps read what earlier merges left in the surfaces).
void build_assets(Assets &assets, const Format &format);

// Works out `tile_pictures` afresh from the chain as it now stands.
void share_tile_pictures(Assets &assets);

// Releases a chain of heap records node by node from its head; the head is
// left null.
void freetiles(shmilptr &objptr3);
