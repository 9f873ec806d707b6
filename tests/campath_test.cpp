/*
 * Checks how a text file of camera keyframes becomes a linked list, and how a position between the
 * two ends of a keyframe is computed. The parsing cases go through the fixture: the text is
 * written to a file in a temporary folder, readcam turns it into a list, the values are copied out
 * and freecam releases the nodes, so the expectations compare plain vectors. Tests that need a
 * live node or a thrown Error call readcam directly. Error messages are matched in full, path
 * included.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "campath.h"
#include "platform/error.h"
#include "support.h"

namespace {

struct Key {
    double x1, x2, y1, y2, z1, z2;
};

class CampathTest : public ::testing::Test {
protected:
    // Must stay declared before dir, because members are initialised in declaration order and dir
    // copies the path from it.
    TempDir temp{"campath"};
    std::string dir = temp.path;

    std::string write(const std::string &text)
    {
        std::string path = dir + "/cam.cor";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller opens the path. Each call overwrites the previous case's file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The list read from `text`, released again.
    std::vector<Key> read(const std::string &text)
    {
        movptr head = readcam(write(text).c_str());
        std::vector<Key> keys;
        for (movptr p = head; p; p = p->next)
            keys.push_back({p->x1, p->x2, p->y1, p->y2, p->z1, p->z2});
        // An empty result means head was null, so freecam is also called with null here.
        freecam(head);
        return keys;
    }
};

void expect_keys(const std::vector<Key> &got, const std::vector<Key> &want, const std::string &text)
{
    // ASSERT returns from this helper only: it keeps the loop below from indexing past a shorter
    // list, while the calling test goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << "file: " << text;
    for (size_t k = 0; k < want.size(); k++) {
        EXPECT_EQ(got[k].x1, want[k].x1) << "keyframe " << k << " of: " << text;
        EXPECT_EQ(got[k].x2, want[k].x2) << "keyframe " << k << " of: " << text;
        EXPECT_EQ(got[k].y1, want[k].y1) << "keyframe " << k << " of: " << text;
        EXPECT_EQ(got[k].y2, want[k].y2) << "keyframe " << k << " of: " << text;
        EXPECT_EQ(got[k].z1, want[k].z1) << "keyframe " << k << " of: " << text;
        EXPECT_EQ(got[k].z2, want[k].z2) << "keyframe " << k << " of: " << text;
    }
}

// Members follow the file's order after the flag, so the text "0 10 -20 5 5 1 2.5" gives exactly
// this key. The zooms in both keys are exact in single precision, which lets expect_keys compare
// with EXPECT_EQ.
const Key worked = {10, -20, 5, 5, 1, 2.5};
const Key second = {-3, 4, 0, -7, 0.5, 2};

TEST_F(CampathTest, ReadsKeyframesInFileOrderUntilANonZeroFlag)
{
    struct Case {
        const char *text;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"0 10 -20 5 5 1 2.5 1", {worked}},
        // The line layout carries no meaning.
        {"0\n10\n-20\n5\n5\n1\n2.5\n1\n", {worked}},
        {"\t0\t10\t-20 \t 5\r\n5\n\n 1 \t2.5\t1", {worked}},
        {"0 10 -20 5 5 1e0 25e-1 1", {worked}},
        {"0 10 -20 5 5 1 2.5 0 -3 4 0 -7 .5 2 1", {worked, second}},
        // Any non-zero flag ends the list, and nothing after it is read.
        {"0 10 -20 5 5 1 2.5 -1 0 1 1 1 1 1 1 1", {worked}},
        {"0 10 -20 5 5 1 2.5 7 this is not a number", {worked}},
        {"0 10 -20 5 5 1 2.5 0 -3 4 0 -7 .5 2 1 garbage 0 1", {worked, second}},
        {"1", {}},
        {"7 10 -20 5 5 1 2.5 1", {}},
        {"-1 0 10 -20 5 5 1 2.5 1", {}},
        {"", {}},
        {"   \n\t\n", {}},
    };
    for (const Case &c : cases)
        expect_keys(read(c.text), c.keys, c.text);
}

TEST_F(CampathTest, AKeyframeCutShortIsDroppedAndReadingStops)
{
    struct Case {
        const char *text;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        // End of file inside a keyframe, or where the final flag should be.
        {"0", {}},
        {"0 10 -20 5 5 1", {}},
        {"0 10 -20 5 5 1 2.5", {worked}},
        {"0 10 -20 5 5 1 2.5 0 -3 4", {worked}},
        // Something that does not convert, in every kind of field.
        {"0 10 x -20 5 5 1 2.5 1", {}},
        {"0 10 -20 5 5 big 2.5 1", {}},
        {"0 10 -20 5 5 1 2.5 0 -3 4 0 -7 .5 end 0 1 1 1 1 1 1 1", {worked}},
        {"zero 10 -20 5 5 1 2.5 1", {}},
        {"0 10 -20 5 5 1 2.5 next 0 -3 4 0 -7 .5 2 1", {worked}},
    };
    for (const Case &c : cases)
        expect_keys(read(c.text), c.keys, c.text);
}

TEST_F(CampathTest, ZoomsHaveSinglePrecision)
{
    std::vector<Key> keys = read("0 0 0 0 0 0.1 2e-1 1");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].z1, static_cast<double>(0.1f));
    EXPECT_NE(keys[0].z1, 0.1);
    EXPECT_EQ(keys[0].z2, static_cast<double>(0.2f));
}

TEST_F(CampathTest, InterpolatesFromTheStartTowardsTheEnd)
{
    movptr head = readcam(write("0 10 -20 5 5 1 2.5 1").c_str());
    ASSERT_NE(head, nullptr);
    struct Case {
        int C;
        double cx, cy, cz;
    };
    // Each frame is a hundredth of the way. Frame 50 gives x = 10 + (-30 × 0.5) = -5 and zoom = 1
    // + 1.5 × 0.5 = 1.75; frame 99 stops one step short of the end, at 10 - 29.7 = -19.7.
    const Case cases[] = {
        {0, 10, 5, 1},
        {50, -5, 5, 1.75},
        {99, -19.7, 5, 2.485},
    };
    for (const Case &c : cases) {
        // Values far from any expected result, so an output that interpolate leaves unset fails
        // the comparison.
        double cx = 1e9, cy = 1e9, cz = 1e9;
        interpolate(*head, c.C, cx, cy, cz);
        EXPECT_DOUBLE_EQ(cx, c.cx) << "frame " << c.C;
        EXPECT_DOUBLE_EQ(cy, c.cy) << "frame " << c.C;
        EXPECT_DOUBLE_EQ(cz, c.cz) << "frame " << c.C;
        if (c.C != 99) {
            // These frames fall on values that double arithmetic gives exactly.
            EXPECT_EQ(cx, c.cx) << "frame " << c.C;
            EXPECT_EQ(cz, c.cz) << "frame " << c.C;
        }
    }
    freecam(head);
}

TEST_F(CampathTest, AFileThatCannotBeReadIsAnErrorNamingItAndTheReason)
{
    std::string missing = dir + "/missing.cor";
    try {
        readcam(missing.c_str());
        FAIL() << "no error for a missing file";
    } catch (const Error &error) {
        EXPECT_EQ(std::string(error.message()), "could not open " + missing + ": No such file or directory");
    }

    std::string folder = dir + "/folder.cor";
    // On Linux a directory can be opened for reading and only the read itself fails, hence "could
    // not read" here against "could not open" above.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    try {
        readcam(folder.c_str());
        FAIL() << "no error for a directory";
    } catch (const Error &error) {
        EXPECT_EQ(std::string(error.message()), "could not read " + folder + ": Is a directory");
    }
}

TEST_F(CampathTest, AFileOverSixteenMebibytesIsRefusedUnread)
{
    // A keyframe, then zero bytes up to the size: one byte more and the
    // keyframe is not flown.
    std::string path = write("0 10 -20 5 5 1 2.5 0");
    for (off_t size : {off_t(16 * 1024 * 1024), off_t(16 * 1024 * 1024 + 1)}) {
        ASSERT_EQ(truncate(path.c_str(), size), 0);
        if (size == 16 * 1024 * 1024) {
            movptr head = readcam(path.c_str());
            EXPECT_NE(head, nullptr) << "a file of exactly 16 MiB";
            freecam(head);
            continue;
        }
        try {
            // If no error is thrown, the list is still released before FAIL reports it.
            freecam(readcam(path.c_str()));
            FAIL() << "no error for a file one byte over 16 MiB";
        } catch (const Error &error) {
            EXPECT_EQ(std::string(error.message()), "could not read " + path + ": larger than 16777216 bytes");
        }
    }
}

} // namespace
