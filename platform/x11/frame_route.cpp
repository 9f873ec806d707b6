/*
 * Settles the frames' home and the server's pixmap from the facts about the server, then leaves
 * the enlarger to enlarger_at(), which needs only the pixmap decision and a placement and so can
 * be asked again after a resize.
 */
#include "x11/frame_route.h"

namespace {

bool own_size(const Placement &placement, int picture_width, int picture_height)
{
    return placement.width == picture_width && placement.height == picture_height;
}

} // namespace

Route choose_route(const RouteFacts &facts, const Placement &placement, int picture_width, int picture_height)
{
    Route route;
    route.server_pixmap = facts.render && facts.channel_bits <= 8 && !facts.fixed_size;
    if (route.server_pixmap)
        route.frames = facts.shared_memory ? FrameHome::pixmap_images : FrameHome::plain_memory;
    else
        route.frames = facts.shared_memory && own_size(placement, picture_width, picture_height)
                           ? FrameHome::window_images
                           : FrameHome::plain_memory;
    route.enlarger = enlarger_at(route.server_pixmap, placement, picture_width, picture_height);
    return route;
}

Enlarger enlarger_at(bool server_pixmap, const Placement &placement, int picture_width, int picture_height)
{
    // Division rounds down, so both products are checked below: 320 × 200 shown at 960 × 600 gives
    // 3 and matches; at 1000 × 600 it also gives 3, but 960 is not 1000, so the program scales.
    const int factor = picture_width > 0 ? placement.width / picture_width : 0;
    if (server_pixmap && factor >= 1 && placement.width == factor * picture_width &&
        placement.height == factor * picture_height)
        return Enlarger::server;
    return own_size(placement, picture_width, picture_height) ? Enlarger::nobody : Enlarger::program;
}
