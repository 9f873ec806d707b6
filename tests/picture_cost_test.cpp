// A picture's cost is the picture's: files of up to 10 MB full of text,
// compressed text that would inflate to gigabytes, colour profiles or chunks
// nobody knows, in place of the demo's images, cost about what the plain
// files cost, and the largest picture allowed costs its pixels once. The
// real program, headless, its peak resident memory read when it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "png_corpus.h"
#include "program_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t ten_mb = 10000000;
constexpr long slack_kib = 64 * 1024; // allocator and page noise, far below any chunk's cost

// The file with copies of `chunk` spliced in after its header (or before its
// end) until it is about 10 MB.
std::string flooded(const std::string &file, const std::string &chunk, bool at_the_end = false)
{
    std::string flood;
    while (file.size() + flood.size() + chunk.size() <= ten_mb)
        flood += chunk;
    if (at_the_end)
        return insert_before(file, "IEND", flood);
    return file.substr(0, 33) + flood + file.substr(33);
}

// 8192 × 8192 truecolour with alpha, all zero: 256 MiB of pixels, the most
// allowed, from a file of a few hundred kilobytes.
std::string largest_picture()
{
    std::string row(1 + 8192 * 4, '\0');
    std::string rows;
    rows.reserve(row.size() * 8192);
    for (int y = 0; y < 8192; y++)
        rows += row;
    return png_header(8192, 8192, 8, 6) + png_chunk("IDAT", deflated(rows)) + png_chunk("IEND", "");
}

class PictureCost : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.dir = temp.path;
        fs::copy(std::string(DORBO3_SOURCE_DIR) + "/data", run.dir);
        // No flight: the loads are what is measured, not the frames.
        write_file(run.dir + "/cam.cor", "1\n");
        run.env = {"PTC_OPTIONS=headless"};
        run.measure_peak = true;
    }

    ProgramEnd play() { return run_program(run, 300); }

    TempDir temp{"picture_cost"};
    ProgramRun run;
};

} // namespace

TEST_F(PictureCost, ChunksThatPlayNoPartCostNextToNothing)
{
    ProgramEnd plain = play();
    ASSERT_EQ(plain.status, 0) << plain.errors;

    // 4 MB of text in each, compressed to 4 KB: within what a decoder that
    // read them would allow a chunk, so the cost would be paid.
    const std::string text = std::string(4000000, 'x');
    const struct {
        const char *name, *file;
        std::function<std::string(const std::string &)> spoil;
    } cases[] = {
        {"compressed text", "coat.png",
         [&](const std::string &f) { return flooded(f, compressed_text_chunk("Comment", text)); }},
        {"international text", "neige.color.png",
         [&](const std::string &f) { return flooded(f, international_text_chunk("Comment", text)); }},
        {"colour profiles", "rond.shadow.png",
         [&](const std::string &f) { return flooded(f, profile_chunk("icc", text)); }},
        {"text", "fly_spr_col.png",
         [&](const std::string &f) { return flooded(f, text_chunk("Comment", std::string(60000, 'y'))); }},
        {"empty text chunks", "coat_up.png",
         [&](const std::string &f) { return flooded(f, png_chunk("tEXt", "")); }},
        {"unknown chunks", "rock.png",
         [&](const std::string &f) { return flooded(f, png_chunk("prVt", std::string(100, 'z'))); }},
        {"compressed text after the pixels", "sang2.png",
         [&](const std::string &f) { return flooded(f, compressed_text_chunk("Late", text), true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.file);
        const std::string path = run.dir + "/" + c.file, original = read_bytes(path);
        write_file(path, c.spoil(original));
        ASSERT_GT(fs::file_size(path), ten_mb * 9 / 10);
        ProgramEnd end = play();
        write_file(path, original);
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.status, 0) << end.errors;
        EXPECT_LE(end.max_rss_kib, plain.max_rss_kib + slack_kib)
            << "against " << plain.max_rss_kib << " KiB plain";
    }
}

TEST_F(PictureCost, TheLargestPictureCostsItsPixelsOnce)
{
    ProgramEnd plain = play();
    ASSERT_EQ(plain.status, 0) << plain.errors;
    write_file(run.dir + "/coat.png", largest_picture());
    ProgramEnd end = play();
    EXPECT_EQ(end.status, 0) << end.errors;
    EXPECT_LE(end.max_rss_kib, plain.max_rss_kib + 256 * 1024 + slack_kib)
        << "against " << plain.max_rss_kib << " KiB plain";
}
