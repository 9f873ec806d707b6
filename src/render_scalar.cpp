/*
 * Looks up and treats each covered pixel singly, without vector instructions.
 */
#include "render_kernel.h"

void draw_rows_scalar(const SpriteRows &job)
{
    for (int k = 0; k < job.count; k++) {
        const uint32_t *source = job.dessin + job.rows[k] * 128;
        uint32_t *target = job.target + k * 320;
        for (int i = 0; i < job.width; i++) {
            uint32_t up = source[job.columns[i]];
            // At 255 treat would return the target unchanged, so the write is skipped.
            if (up >> 24 != 255)
                target[i] = treat(up, target[i]);
        }
    }
}
