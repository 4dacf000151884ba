#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/tga.h"
#include "foundation/keyed_table.h"
#include "foundation/last_error.h"
#include "model/image_cache.h"
#include "tests/unit/temp_dir.h"

namespace {

// An uncompressed 24-bit TGA of width x height whose file pixels are the given
// B, G, R triples, bottom row first.
std::vector<uint8_t> tga_bytes(int width, int height, const std::vector<uint8_t> &bgr)
{
    std::vector<uint8_t> bytes(18 + bgr.size(), 0);
    bytes[2] = 2;
    bytes[12] = static_cast<uint8_t>(width);
    bytes[14] = static_cast<uint8_t>(height);
    bytes[16] = 24;
    std::copy(bgr.begin(), bgr.end(), bytes.begin() + 18);
    return bytes;
}

class ImageCacheTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Entries a failed check left behind would leak and alter later tests.
        for (const std::string &path : loaded_)
            while (image_cache_release(path.c_str())) {
            }
    }

    std::string write(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        std::string path = temp_.write(name, bytes);
        loaded_.push_back(path);
        return path;
    }

    // 2 x 1 image: file pixels red then green.
    std::string write_red_green(const std::string &name)
    {
        return write(name, tga_bytes(2, 1, {0, 0, 255, 0, 255, 0}));
    }

    TempDir temp_;
    const std::string &dir_ = temp_.path;
    std::vector<std::string> loaded_;
};

TEST_F(ImageCacheTest, SharedImageIsReadOnceAndFreedWithItsLastReference)
{
    std::string path = write_red_green("shared.tga");
    int32_t width = -1, height = -1;
    uint8_t *first = image_cache_load(path.c_str(), &width, &height);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    const std::vector<uint8_t> rgb(first, first + 6);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));

    // The second layer gets the same pixels without reading the file again.
    std::filesystem::remove(path);
    int32_t width2 = 0, height2 = 0;
    EXPECT_EQ(image_cache_load(path.c_str(), &width2, &height2), first);
    EXPECT_EQ(width2, 2);
    EXPECT_EQ(height2, 1);
    ImageCacheEntry *entry = image_cache_find(path.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->references, 2u);
    EXPECT_EQ(entry->width, 2u);
    EXPECT_EQ(entry->height, 1u);
    EXPECT_STREQ(entry->file, path.c_str());

    EXPECT_EQ(image_cache_release(path.c_str()), 1);
    entry = image_cache_find(path.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->references, 1u);
    EXPECT_EQ(image_cache_release(path.c_str()), 1);
    EXPECT_EQ(image_cache_find(path.c_str()), nullptr);
    EXPECT_EQ(image_cache_release(path.c_str()), 0);

    // Once freed, a later load reads the file again: here its new contents.
    write(path.substr(dir_.size() + 1), tga_bytes(1, 1, {1, 2, 3}));
    uint8_t *again = image_cache_load(path.c_str(), &width, &height);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(std::vector<uint8_t>(again, again + 3), (std::vector<uint8_t>{3, 2, 1}));
    EXPECT_EQ(image_cache_release(path.c_str()), 1);
    EXPECT_EQ(image_cache_find(path.c_str()), nullptr);
}

TEST_F(ImageCacheTest, PathsAreComparedAsWritten)
{
    std::string path = write_red_green("same.tga");
    std::string other = dir_ + "/./same.tga";
    int32_t width = 0, height = 0;
    uint8_t *a = image_cache_load(path.c_str(), &width, &height);
    uint8_t *b = image_cache_load(other.c_str(), &width, &height);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ASSERT_NE(image_cache_find(path.c_str()), nullptr);
    ASSERT_NE(image_cache_find(other.c_str()), nullptr);
    EXPECT_NE(image_cache_find(path.c_str())->id, image_cache_find(other.c_str())->id);
    EXPECT_EQ(image_cache_find(path.c_str())->references, 1u);
    EXPECT_EQ(image_cache_find(other.c_str())->references, 1u);
    EXPECT_EQ(image_cache_release(other.c_str()), 1);
    EXPECT_EQ(image_cache_release(path.c_str()), 1);
}

TEST_F(ImageCacheTest, FailedLoadAddsNothingAndSetsTheReadersMessage)
{
    std::string path = dir_ + "/late.tga";
    int32_t width = 7, height = 7;
    EXPECT_EQ(image_cache_load(path.c_str(), &width, &height), nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    ASSERT_NE(err_last(), nullptr);
    EXPECT_EQ(std::string(err_last()), "cannot open TGA file: " + path);
    EXPECT_EQ(image_cache_find(path.c_str()), nullptr);

    std::vector<uint8_t> rle = tga_bytes(1, 1, {1, 2, 3});
    rle[2] = 10;
    write("late.tga", rle);
    EXPECT_EQ(image_cache_load(path.c_str(), &width, &height), nullptr);
    EXPECT_EQ(std::string(err_last()),
              "TGA file is not type 2 (true color, uncompressed): " + path);
    EXPECT_EQ(image_cache_find(path.c_str()), nullptr);

    // The next load reads the file again and succeeds once it is a good image.
    write("late.tga", tga_bytes(1, 1, {1, 2, 3}));
    EXPECT_NE(image_cache_load(path.c_str(), &width, &height), nullptr);
    ASSERT_NE(image_cache_find(path.c_str()), nullptr);
    EXPECT_EQ(image_cache_find(path.c_str())->references, 1u);
    EXPECT_EQ(image_cache_release(path.c_str()), 1);
}

TEST_F(ImageCacheTest, MissingArgumentsAndUncachedPathsAreRefused)
{
    std::string path = write_red_green("args.tga");
    int32_t width = 5, height = 5;
    EXPECT_EQ(image_cache_load(nullptr, &width, &height), nullptr);
    EXPECT_EQ(image_cache_load(path.c_str(), nullptr, &height), nullptr);
    EXPECT_EQ(image_cache_load(path.c_str(), &width, nullptr), nullptr);
    EXPECT_EQ(image_cache_find(path.c_str()), nullptr);
    EXPECT_EQ(image_cache_release(nullptr), 0);
    EXPECT_EQ(image_cache_release(path.c_str()), 0);
    EXPECT_EQ(image_cache_colour_key(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(image_cache_colour_key(path.c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(image_cache_find(nullptr), nullptr);
}

TEST_F(ImageCacheTest, ColourKeyClearsExactMatchesOnlyAndFirstKeyWins)
{
    // Pixels top row first: (0,0,0) (1,0,0) / (255,0,255) (0,0,0).
    std::string path = write("keyed.tga", tga_bytes(2, 2, {255, 0, 255, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 1}));
    int32_t width = 0, height = 0;
    uint8_t *rgb = image_cache_load(path.c_str(), &width, &height);
    ASSERT_NE(rgb, nullptr);
    ASSERT_NE(image_cache_load(path.c_str(), &width, &height), nullptr);

    uint8_t *keyed = image_cache_colour_key(path.c_str(), 0, 0, 0);
    ASSERT_NE(keyed, nullptr);
    EXPECT_NE(keyed, rgb);
    const std::vector<uint8_t> expected = {0, 0, 0, 0,     1, 0, 0, 255,
                                           255, 0, 255, 255, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(keyed, keyed + 16), expected);

    // A second layer asking for another key gets the copy keyed on the first.
    EXPECT_EQ(image_cache_colour_key(path.c_str(), 255, 0, 255), keyed);
    EXPECT_EQ(std::vector<uint8_t>(keyed, keyed + 16), expected);
    ImageCacheEntry *entry = image_cache_find(path.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->keyed_pixels, keyed);
    EXPECT_EQ(entry->references, 2u);

    // A further load still lends the RGB pixels, unchanged by the key.
    EXPECT_EQ(image_cache_load(path.c_str(), &width, &height), rgb);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 12),
              (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 255, 0, 255, 0, 0, 0}));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(image_cache_release(path.c_str()), 1);
    EXPECT_EQ(image_cache_find(path.c_str()), nullptr);
}

TEST_F(ImageCacheTest, TableListsEveryCachedFileInOrder)
{
    std::string a = write_red_green("list_a.tga");
    std::string b = write_red_green("list_b.tga");
    int32_t width = 0, height = 0;
    ASSERT_NE(image_cache_load(a.c_str(), &width, &height), nullptr);
    ASSERT_NE(image_cache_load(b.c_str(), &width, &height), nullptr);
    KeyedTable *table = image_cache_table();
    ASSERT_NE(table, nullptr);
    int32_t count = table_count(table);
    std::vector<std::string> files;
    for (auto *entry = static_cast<ImageCacheEntry *>(table_first(table)); entry;
         entry = static_cast<ImageCacheEntry *>(table_next(table)))
        if (std::string(entry->file).rfind(dir_, 0) == 0)
            files.push_back(entry->file);
    EXPECT_EQ(files, (std::vector<std::string>{a, b}));
    EXPECT_EQ(image_cache_release(a.c_str()), 1);
    EXPECT_EQ(image_cache_release(b.c_str()), 1);
    EXPECT_EQ(table_count(table), count - 2);
}

}  // namespace

// Many distinct images: each is found under its own path, also after others in the index
// were released, and a released path is no longer found.
TEST_F(ImageCacheTest, ManyImagesAreFoundByPathThroughTheIndex)
{
    const int count = 600;
    std::vector<std::string> paths;
    for (int i = 0; i < count; i++) {
        uint8_t shade = static_cast<uint8_t>(i);
        paths.push_back(write("image" + std::to_string(i) + ".tga", tga_bytes(1, 1, {shade, 0, 0})));
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_NE(image_cache_load(paths.back().c_str(), &width, &height), nullptr);
    }
    for (int i = 0; i < count; i += 3) ASSERT_EQ(image_cache_release(paths[i].c_str()), 1);
    for (int i = 0; i < count; i++) {
        ImageCacheEntry *entry = image_cache_find(paths[i].c_str());
        if (i % 3 == 0) {
            EXPECT_EQ(entry, nullptr) << paths[i];
        } else {
            ASSERT_NE(entry, nullptr) << paths[i];
            EXPECT_EQ(std::string(entry->file), paths[i]);
            EXPECT_EQ(entry->pixels[2], static_cast<uint8_t>(i));
        }
    }
    // Loading a released path again reads it anew and finds it.
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_NE(image_cache_load(paths[0].c_str(), &width, &height), nullptr);
    EXPECT_NE(image_cache_find(paths[0].c_str()), nullptr);
}

// A file that changed in size or in modification time alone is read again into a new entry
// that later loads share, while the old image stays, found by its own text, for those that
// hold it; each is freed with its own last reference.
TEST_F(ImageCacheTest, ChangedFileIsReadAgainAndHoldersKeepTheOldImage)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;  // the file's new contents
        bool keep_time;              // modification time put back as it was
    };
    const Case cases[] = {
        {"same size, later time", tga_bytes(2, 1, {255, 0, 0, 255, 255, 255}), false},
        {"other size, same time", tga_bytes(1, 1, {255, 0, 0}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = write_red_green("changed.tga");
        int32_t width = 0, height = 0;
        uint8_t *old_pixels = image_cache_load(path.c_str(), &width, &height);
        ASSERT_NE(old_pixels, nullptr);
        const char *old_file = image_cache_find(path.c_str())->file;
        // An unchanged file is shared, not read again.
        EXPECT_EQ(image_cache_load(path.c_str(), &width, &height), old_pixels);

        fs::file_time_type time = fs::last_write_time(path);
        write("changed.tga", c.bytes);
        fs::last_write_time(path, c.keep_time ? time : time + std::chrono::seconds(10));
        uint8_t *new_pixels = image_cache_load(path.c_str(), &width, &height);
        ASSERT_NE(new_pixels, nullptr);
        EXPECT_NE(new_pixels, old_pixels);
        EXPECT_EQ(width, static_cast<int32_t>(c.bytes.size() - 18) / 3);
        EXPECT_EQ(std::vector<uint8_t>(new_pixels, new_pixels + 3), (std::vector<uint8_t>{0, 0, 255}));
        EXPECT_EQ(image_cache_load(path.c_str(), &width, &height), new_pixels);

        ImageCacheEntry *newest = image_cache_find(path.c_str());
        ImageCacheEntry *old = image_cache_find(old_file);
        ASSERT_NE(newest, nullptr);
        ASSERT_NE(old, nullptr);
        EXPECT_NE(newest, old);
        EXPECT_EQ(newest->references, 2u);
        EXPECT_EQ(old->references, 2u);
        EXPECT_EQ(old->replaced, 1u);
        EXPECT_EQ(old->pixels, old_pixels);
        EXPECT_EQ(std::vector<uint8_t>(old_pixels, old_pixels + 6), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
        EXPECT_EQ(image_cache_colour_key(old_file, 255, 0, 0), image_cache_find(old_file)->keyed_pixels);
        EXPECT_EQ(image_cache_table() ? table_count(image_cache_table()) : 0, 2);

        for (int i = 0; i < 2; i++) EXPECT_EQ(image_cache_release(old_file), 1);
        EXPECT_EQ(image_cache_table() ? table_count(image_cache_table()) : 0, 1);
        EXPECT_EQ(image_cache_find(path.c_str())->pixels, new_pixels);
        for (int i = 0; i < 2; i++) EXPECT_EQ(image_cache_release(path.c_str()), 1);
        EXPECT_EQ(image_cache_find(path.c_str()), nullptr);
    }
}

// A changed file that no longer reads fails with the reader's message and leaves the image
// that was read before as the one later loads share; a file that cannot be looked at any more
// keeps it too.
TEST_F(ImageCacheTest, ChangedFileThatFailsToReadKeepsTheCachedImage)
{
    std::string path = write_red_green("broken.tga");
    int32_t width = 0, height = 0;
    uint8_t *pixels = image_cache_load(path.c_str(), &width, &height);
    ASSERT_NE(pixels, nullptr);
    std::vector<uint8_t> bad = tga_bytes(2, 1, {0, 0, 255, 0, 255, 0, 9});
    bad[2] = 10;
    write("broken.tga", bad);
    EXPECT_EQ(image_cache_load(path.c_str(), &width, &height), nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(std::string(err_last()), "TGA file is not type 2 (true color, uncompressed): " + path);
    ImageCacheEntry *entry = image_cache_find(path.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->pixels, pixels);
    EXPECT_EQ(entry->references, 1u);
    EXPECT_EQ(entry->replaced, 0u);

    std::filesystem::remove(path);
    EXPECT_EQ(image_cache_load(path.c_str(), &width, &height), pixels);
    EXPECT_EQ(image_cache_find(path.c_str())->references, 2u);
}

// Without a reader nothing is read, and the load says why.
TEST_F(ImageCacheTest, LoadWithoutAReaderFails)
{
    std::string path = write_red_green("unread.tga");
    image_cache_set_reader(nullptr);
    int32_t width = 0, height = 0;
    uint8_t *pixels = image_cache_load(path.c_str(), &width, &height);
    tga_set_image_reader();
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(std::string(err_last()), "no image reader: " + path);
    EXPECT_EQ(image_cache_find(path.c_str()), nullptr);
}
