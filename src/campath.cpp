#include "campath.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/error.h"
#include "platform/file.h"

namespace {

// Far more than any flight: a keyframe takes a line of some twenty bytes.
const size_t max_file_bytes = 16 * 1024 * 1024;

} // namespace

movptr readcam(const char *filename)
{
    // Read whole first, so that a FIFO or a device is refused, not waited
    // on; the numbers are then scanned as from the file itself.
    std::string text = read_small_file(filename, max_file_bytes);
    if (text.empty())
        return nullptr;
    FILE *file = fmemopen(&text[0], text.size(), "r");
    if (!file)
        throw Error(std::string("out of memory reading ") + filename);

    movptr p2 = nullptr;
    movptr p = nullptr;
    int i = 0;
    float toto = 0;
    // A flag that does not convert ends the list like a non-zero one.
    bool going = std::fscanf(file, "%d", &i) == 1 && i == 0;
    while (going) {
        movptr liste = static_cast<movptr>(std::malloc(sizeof(mov)));
        if (!liste) {
            std::fclose(file);
            freecam(p2);
            throw Error(std::string("out of memory reading ") + filename);
        }
        if (!p)
            p2 = liste;
        else
            p->next = liste;

        bool whole = std::fscanf(file, "%d", &i) == 1;
        liste->x1 = i;
        whole = whole && std::fscanf(file, "%d", &i) == 1;
        liste->x2 = i;
        whole = whole && std::fscanf(file, "%d", &i) == 1;
        liste->y1 = i;
        whole = whole && std::fscanf(file, "%d", &i) == 1;
        liste->y2 = i;
        whole = whole && std::fscanf(file, "%f", &toto) == 1;
        liste->z1 = toto;
        whole = whole && std::fscanf(file, "%f", &toto) == 1;
        liste->z2 = toto;
        liste->next = nullptr;

        if (!whole) {
            // Cut short: drop the half-read keyframe and read no further.
            if (!p)
                p2 = nullptr;
            else
                p->next = nullptr;
            std::free(liste);
            break;
        }
        p = liste;
        going = std::fscanf(file, "%d", &i) == 1 && i == 0;
    }

    std::fclose(file);
    return p2;
}

void interpolate(const mov &liste, int C, double &cx, double &cy, double &cz)
{
    cx = liste.x1 - ((liste.x1 - liste.x2) * C) / 100;
    cy = liste.y1 - ((liste.y1 - liste.y2) * C) / 100;
    cz = liste.z1 - ((liste.z1 - liste.z2) * C) / 100;
}

void freecam(movptr p2)
{
    while (p2) {
        movptr node = p2;
        p2 = p2->next;
        std::free(node);
    }
}
