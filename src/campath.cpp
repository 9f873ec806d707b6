#include "campath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/error.h"

namespace {

Error file_error(const char *what, const char *filename, int error)
{
    return Error(std::string(what) + " " + filename + ": " + std::strerror(error));
}

} // namespace

movptr readcam(const char *filename)
{
    FILE *file = std::fopen(filename, "r");
    if (!file)
        throw file_error("could not open", filename, errno);
    std::fseek(file, 0, SEEK_SET);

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

    if (std::ferror(file)) {
        int error = errno;
        std::fclose(file);
        freecam(p2);
        throw file_error("could not read", filename, error);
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
