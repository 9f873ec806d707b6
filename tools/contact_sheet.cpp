// Lays recorded frames out on one PNG, to look at a run without an X display.
//   contact_sheet OUT.png FRAME-DIR [EVERY [COLUMNS]]
// FRAME-DIR holds 000001.png, 000002.png, … as the console's "record"
// option writes them. The sheet shows frame 1, then every EVERY-th frame
// after it (default 25), and always the last one, at half size (each cell
// pixel the mean of a 2×2 block), COLUMNS to a row (default 6), in reading
// order on a dark grey ground.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

namespace {

// Used both between cells and as the outer border, so a sheet of n columns is n * (cell width +
// gap) + gap wide.
constexpr int gap = 4;
constexpr unsigned char ground = 0x30;

// Rows are packed without padding, three bytes a pixel, so channel c of (x, y) sits at (y * width
// + x) * 3 + c.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Returns false if either libpng step fails; `picture` may by then already be resized, so use it
// only after true.
bool read_rgb(const std::string &path, Picture &picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Set after the begin call, which fills in the file's own format, and before PNG_IMAGE_SIZE,
    // which computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

// Names of the form NNNNNN.png, in frame order.
std::vector<std::string> frame_names(const std::string &directory)
{
    std::vector<std::string> names;
    DIR *dir = opendir(directory.c_str());
    if (!dir)
        return names;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The length test must come first: compare(6, …) throws on a name shorter than six
        // characters.
        if (name.size() == 10 && name.compare(6, 4, ".png") == 0 &&
            std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= '0' && c <= '9'; }))
            names.push_back(name);
    }
    closedir(dir);
    // readdir gives no useful order; with six zero-padded digits, text order is also numeric
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "contact_sheet: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: contact_sheet OUT.png FRAME-DIR [EVERY [COLUMNS]]\n");
        return 2;
    }
    std::string out = argv[1], directory = argv[2];
    // atoi turns text that is no number into 0, which the check below rejects.
    int every = argc > 3 ? std::atoi(argv[3]) : 25;
    int columns = argc > 4 ? std::atoi(argv[4]) : 6;
    if (every < 1 || columns < 1)
        return fail("EVERY and COLUMNS must be at least 1");

    std::vector<std::string> names = frame_names(directory);
    if (names.empty())
        return fail("no recorded frames (000001.png, ...) in " + directory);
    // Positions in `names`, not frame numbers. With 60 names and EVERY 25 these are 0, 25, 50 and
    // then 59; with 51 names, 50 is already the last and is not added twice.
    std::vector<size_t> chosen;
    for (size_t i = 0; i < names.size(); i += static_cast<size_t>(every))
        chosen.push_back(i);
    if (chosen.back() != names.size() - 1)
        chosen.push_back(names.size() - 1);

    Picture first;
    if (!read_rgb(directory + "/" + names[chosen[0]], first))
        return fail("cannot read " + names[chosen[0]]);
    // Halving rounds down, so an odd last column or row is dropped and the 2×2 blocks stay inside
    // the frame.
    int cell_width = first.width / 2, cell_height = first.height / 2;
    // Fewer frames than COLUMNS narrow the sheet. Rows round up: 14 frames in 6 columns give (14 +
    // 5) / 6 = 3.
    int used_columns = std::min<int>(columns, static_cast<int>(chosen.size()));
    int rows = static_cast<int>((chosen.size() + used_columns - 1) / used_columns);
    int width = used_columns * (cell_width + gap) + gap;
    int height = rows * (cell_height + gap) + gap;
    // Prefilled with the ground, which stays visible in the gaps and in unfilled cells of the last
    // row.
    std::vector<unsigned char> sheet(static_cast<size_t>(width) * height * 3, ground);

    for (size_t n = 0; n < chosen.size(); n++) {
        Picture frame;
        const std::string &name = names[chosen[n]];
        if (!read_rgb(directory + "/" + name, frame))
            return fail("cannot read " + name);
        // Cell size and sampling bounds come from the first frame, so a smaller one would be read
        // past its end.
        if (frame.width != first.width || frame.height != first.height)
            return fail(name + " is not the size of the first frame");
        int left = gap + static_cast<int>(n % used_columns) * (cell_width + gap);
        int top = gap + static_cast<int>(n / used_columns) * (cell_height + gap);
        for (int y = 0; y < cell_height; y++)
            for (int x = 0; x < cell_width; x++)
                for (int c = 0; c < 3; c++) {
                    auto at = [&](int dx, int dy) {
                        return frame.rgb[(static_cast<size_t>(2 * y + dy) * frame.width + 2 * x + dx) * 3 + c];
                    };
                    int sum = at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1);
                    // Adding 2 rounds to nearest: a sum of 7 gives 9 / 4 = 2, and the largest,
                    // 1020, gives 255, so the cast loses nothing.
                    sheet[(static_cast<size_t>(top + y) * width + left + x) * 3 + c] =
                        static_cast<unsigned char>((sum + 2) / 4);
                }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, out.c_str(), 0, sheet.data(), 0, nullptr))
        return fail("cannot write " + out);
    std::printf("%s: %zu of %zu frames\n", out.c_str(), chosen.size(), names.size());
    return 0;
}
