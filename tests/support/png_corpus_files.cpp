// The files of the PNG corpus (png_corpus.h).
#include <stdexcept>
#include <utility>

#include <png.h>

#include "png_corpus.h"

namespace {

std::string name_of(const PngPicture &picture)
{
    // Indexed by the PNG colour type; 1 and 5 do not exist and stay empty. A 7 by 6 interlaced RGB
    // picture of depth 16 becomes "rgb16_7x6_interlaced". Pictures that differ only in palette or
    // transparency get the same name, so they need one of their own.
    static const char *const types[] = {"grey", "", "rgb", "index", "greyalpha", "", "rgba"};
    return std::string(types[picture.color_type]) + std::to_string(picture.bit_depth) + "_" +
           std::to_string(picture.width) + "x" + std::to_string(picture.height) +
           (picture.interlace ? "_interlaced" : "");
}

// Every chunk a loader may meet and need not read, twice over: before the
// palette and pixel data, and after them.
std::string with_ancillary_chunks(const std::string &file)
{
    std::string profile(3000, '\0');
    for (size_t i = 0; i < profile.size(); i++)
        profile[i] = static_cast<char>(i * 7 % 251);
    std::string early = text_chunk("Title", "a picture") +
                        compressed_text_chunk("Comment", std::string(5000, 'z')) +
                        international_text_chunk("Description", "\xc3\xa9t\xc3\xa9 " + std::string(3000, 'e')) +
                        profile_chunk("a profile", profile) + png_chunk("gAMA", std::string("\0\0\xb1\x8f", 4)) +
                        png_chunk("pHYs", std::string(9, '\1')) + png_chunk("prVt", "private, safe to copy");
    const std::vector<std::string> chunks = chunks_of(file);
    // The early chunks go before the palette when it directly follows the header, otherwise before
    // the pixel data. A profile or gamma chunk has to precede the palette in a well-formed file.
    // The size test keeps chunks[1] in range.
    std::string before = chunks.size() > 2 && type_of(chunks[1]) == "PLTE" ? "PLTE" : "IDAT";
    std::string out = insert_before(file, before.c_str(), early);
    return insert_before(out, "IEND", text_chunk("Author", "late") + compressed_text_chunk("Late", "zz"));
}

// Chunks a loader that read them would refuse: empty where data is due,
// compressed text that is no zlib stream, a profile that inflates to junk.
std::string with_malformed_ancillary_chunks(const std::string &file)
{
    // The strings with zero bytes carry explicit lengths, as they would otherwise end at the first
    // zero. The damage is in the contents alone: png_chunk frames each one as a proper chunk.
    std::string malformed = png_chunk("gAMA", "") + png_chunk("tEXt", "") +
                            png_chunk("zTXt", std::string("k\0\0not zlib", 11)) +
                            png_chunk("iCCP", std::string("p\0\0", 3) + deflated("no profile")) +
                            png_chunk("sRGB", "\7\7") + png_chunk("tIME", "x");
    return insert_before(file, "IDAT", malformed);
}

// The pixel data cut into chunks of `size` bytes.
std::string with_idat_split(const std::string &file, size_t size)
{
    // The first pass joins the data of all IDAT chunks, dropping 8 bytes in front and the 4 CRC
    // bytes behind. The decoder sees one stream however it is cut, so the picture stays the same.
    std::string data, out = file.substr(0, 8);
    for (const std::string &chunk : chunks_of(file))
        if (type_of(chunk) == "IDAT")
            data += chunk.substr(8, chunk.size() - 12);
    for (const std::string &chunk : chunks_of(file)) {
        if (type_of(chunk) == "IDAT") {
            // With size 7, 20 bytes of data become chunks of 7, 7 and 6. A size of 0 would never
            // end.
            for (size_t at = 0; at < data.size(); at += size)
                out += png_chunk("IDAT", data.substr(at, size));
            // All pieces went out at the first IDAT; with data empty, any later IDAT adds nothing.
            data.clear();
        } else {
            out += chunk;
        }
    }
    return out;
}

} // namespace

// Each entry pairs a path with the picture as it was written, so a test can compute the expected
// result without reading the file. The list has 58 entries: 45 from the kinds table, 4 special
// pictures and 9 wrapped ones.
std::vector<CorpusPicture> write_colour_corpus(const std::string &dir)
{
    const std::pair<int, std::vector<int>> kinds[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_RGB, {8, 16}},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},  {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
    };
    std::vector<CorpusPicture> corpus;
    auto add = [&](const PngPicture &picture, std::string name = "") {
        corpus.push_back({dir + "/" + (name.empty() ? name_of(picture) : name) + ".png", picture});
        write_png(corpus.back().path, picture);
    };
    for (const auto &kind : kinds)
        for (int depth : kind.second)
            for (bool interlace : {false, true}) {
                // 13 × 11 fills every pass of the interlace; 3 × 2 leaves some empty.
                add(picture_of(kind.first, depth, interlace, 13, 11));
                // The small size is added only for interlaced files, because a plain file has no
                // passes to leave empty.
                if (interlace)
                    add(picture_of(kind.first, depth, true, 3, 2));
            }
    add(picture_of(PNG_COLOR_TYPE_RGB, 8, true, 1, 1), "rgb8_one_pixel_interlaced");

    PngPicture keyed = picture_of(PNG_COLOR_TYPE_RGB, 16, false, 9, 4);
    // The key colour is taken from the first pixel, so at least one pixel matches it.
    // expected_words still leaves the top byte 0, as the file has no alpha channel.
    keyed.transparency = {keyed.samples[0], keyed.samples[1], keyed.samples[2]};
    add(keyed, "rgb16_keyed");
    PngPicture translucent = picture_of(PNG_COLOR_TYPE_PALETTE, 4, true, 10, 10);
    // Only the first 4 of the 16 palette entries get an alpha value; PNG treats the others as
    // opaque.
    translucent.transparency = {0, 128, 255, 7};
    add(translucent, "index4_translucent_interlaced");
    PngPicture short_palette = picture_of(PNG_COLOR_TYPE_PALETTE, 8, false, 16, 16);
    // Keeps 5 colours while the samples range up to 255, so every index from 5 on lies past the
    // palette and is expected to be black.
    short_palette.palette.resize(3 * 5);
    add(short_palette, "index8_short_palette");

    // The same pictures, with what a loader must pass over around them.
    const struct {
        const char *suffix;
        // A plain function pointer is enough because the lambda below captures nothing; its chunk
        // size is fixed inside it.
        std::string (*change)(const std::string &);
    } wraps[] = {
        {"_ancillary", with_ancillary_chunks},
        {"_malformed_ancillary", with_malformed_ancillary_chunks},
        {"_idat_in_7_byte_chunks", [](const std::string &file) { return with_idat_split(file, 7); }},
    };
    for (const PngPicture &picture :
         {picture_of(PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 12, 5),
          picture_of(PNG_COLOR_TYPE_PALETTE, 2, true, 9, 9), picture_of(PNG_COLOR_TYPE_RGB, 16, true, 7, 6)}) {
        // The plain file is only the input for the three wraps and is not listed in the corpus.
        std::string plain = dir + "/" + name_of(picture) + "_plain.png";
        write_png(plain, picture);
        for (const auto &wrap : wraps) {
            corpus.push_back({dir + "/" + name_of(picture) + wrap.suffix + ".png", picture});
            write_file(corpus.back().path, wrap.change(read_bytes(plain)));
        }
    }
    return corpus;
}

namespace {

// The file with the byte at `at` changed.
std::string flipped(std::string file, size_t at)
{
    // XOR with a nonzero value changes the byte whatever it was, and at() throws if the offset
    // lies outside the file.
    file.at(at) ^= 0x55;
    return file;
}

// The file with the data of its first chunk of `type` replaced, CRC made right.
std::string with_data(const std::string &file, const char *type, const std::string &data)
{
    std::string out = file.substr(0, 8);
    bool done = false;
    for (const std::string &chunk : chunks_of(file)) {
        // Only the first chunk of the type is replaced; later ones are copied as they are.
        bool hit = !done && type_of(chunk) == type;
        out += hit ? png_chunk(type, data) : chunk;
        done = done || hit;
    }
    return out;
}

// Returns the bare data of the first such chunk, without length, type and CRC, ready to be altered
// and passed back through with_data.
std::string data_of(const std::string &file, const char *type)
{
    for (const std::string &chunk : chunks_of(file))
        if (type_of(chunk) == type)
            return chunk.substr(8, chunk.size() - 12);
    throw std::runtime_error(std::string("data_of: no ") + type);
}

// Every chunk of the file from the first of `type` on.
std::string from(const std::string &file, const char *type) { return file.substr(file.find(type) - 4); }

} // namespace

std::vector<std::string> write_damaged_corpus(const std::string &dir)
{
    // These two intact files are the raw material for the damaged ones; they stay in the directory
    // but are not among the returned paths.
    std::string good_path = dir + "/good.png", indexed_path = dir + "/indexed.png";
    write_png(good_path, picture_of(PNG_COLOR_TYPE_RGB, 8, false, 16, 16));
    write_png(indexed_path, picture_of(PNG_COLOR_TYPE_PALETTE, 4, false, 16, 16));
    const std::string good = read_bytes(good_path), indexed = read_bytes(indexed_path);
    const std::string idat = data_of(good, "IDAT"), ihdr = data_of(good, "IHDR");
    // This is the position of the type field: the chunk starts 4 bytes earlier and its data 4
    // bytes later.
    const size_t idat_at = good.find("IDAT");
    // Rows of the right length, one with a filter byte that is none of the five.
    std::string bad_filter;
    // A row is 49 bytes, one filter byte and 16 pixels of 3 bytes. Row 5 gets filter 7, while the
    // valid ones are 0 to 4.
    for (int y = 0; y < 16; y++)
        bad_filter += std::string(1, y == 5 ? '\7' : '\0') + std::string(48, 'a');
    // Changes one byte of the header data and recomputes the checksum, so a loader can object only
    // to the field. The width 16 is stored as 00 00 00 10: clearing byte 3 makes it 0, and 0x80 in
    // byte 0 makes it 0x80000010.
    auto header = [&](size_t field, char value) {
        std::string fields = ihdr;
        fields[field] = value;
        return with_data(good, "IHDR", fields);
    };
    // The signature, then the header chunk of 12 + 13 bytes.
    const size_t header_end = 8 + 25;
    // Changes made with flipped on a whole file leave the stored checksum stale, whereas with_data
    // recomputes it, so that the zlib cases get past the chunk check and fail in the stream. In
    // the skipped chunk, idat_at + 10 is the "x" that ends its text, as the new chunk begins where
    // IDAT did. The picture needs 16 rows of 49 bytes, so 10 rows are too few and 40 too many.
    // Seventeen transparency values exceed the 16 palette entries by one.
    const std::pair<const char *, std::string> files[] = {
        {"cut_in_header", good.substr(0, 20)},
        {"cut_before_pixels", good.substr(0, idat_at - 4)},
        {"cut_in_pixels", good.substr(0, idat_at + idat.size() / 2)},
        {"cut_before_end", good.substr(0, good.size() - 12)},
        {"header_checksum", flipped(good, header_end - 4)},
        {"pixel_data_checksum", flipped(good, idat_at + 4 + idat.size())},
        {"skipped_chunk_checksum", flipped(insert_before(good, "IDAT", text_chunk("Title", "x")), idat_at + 10)},
        {"zlib_header", with_data(good, "IDAT", flipped(idat, 0))},
        {"zlib_stream", with_data(good, "IDAT", flipped(idat, idat.size() / 2))},
        {"zlib_adler32", with_data(good, "IDAT", flipped(idat, idat.size() - 1))},
        {"not_enough_pixel_data", with_data(good, "IDAT", deflated(std::string(49 * 10, '\0')))},
        {"too_much_pixel_data", with_data(good, "IDAT", deflated(std::string(49 * 40, '\0')))},
        {"filter_byte_out_of_range", with_data(good, "IDAT", deflated(bad_filter))},
        {"zero_width", header(3, '\0')},
        {"width_beyond_31_bits", header(0, '\x80')},
        {"bit_depth_3", header(8, '\3')},
        {"colour_type_5", header(9, '\5')},
        {"truecolour_of_4_bits", header(8, '\4')},
        {"compression_method_1", header(10, '\1')},
        {"filter_method_1", header(11, '\1')},
        {"interlace_method_2", header(12, '\2')},
        {"header_missing", good.substr(0, 8) + from(good, "IDAT")},
        {"header_twice", good.substr(0, header_end) + good.substr(8)},
        {"pixel_data_missing", good.substr(0, header_end) + png_chunk("IEND", "")},
        {"unknown_critical_chunk", insert_before(good, "IDAT", png_chunk("CrIT", "must be understood"))},
        {"chunk_type_not_letters", insert_before(good, "IDAT", png_chunk("tE#t", "x"))},
        {"chunk_length_beyond_31_bits",
         good.substr(0, header_end) + std::string("\xff\xff\xff\xf0tEXt", 8) + "x"},
        {"palette_missing", indexed.substr(0, header_end) + from(indexed, "IDAT")},
        {"palette_of_no_colours", with_data(indexed, "PLTE", "")},
        {"palette_not_whole_colours", with_data(indexed, "PLTE", std::string(10, '\1'))},
        {"palette_after_pixel_data", indexed.substr(0, header_end) + png_chunk("IDAT", data_of(indexed, "IDAT")) +
                                         png_chunk("PLTE", data_of(indexed, "PLTE")) + png_chunk("IEND", "")},
        {"transparency_longer_than_palette",
         insert_before(indexed, "IDAT", png_chunk("tRNS", std::string(17, '\1')))},
    };
    std::vector<std::string> paths;
    for (const auto &file : files) {
        // The table's name becomes the file name, so names must be unique and the returned paths
        // keep the table's order.
        paths.push_back(dir + "/" + file.first + ".png");
        write_file(paths.back(), file.second);
    }
    return paths;
}
