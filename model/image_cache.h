// Process-wide cache of decoded texture images, shared by file path with a
// reference count, with at most one colour-keyed RGBA copy per image. Paths are
// found through an index of path hashes, so each look-up costs the same however
// many images are cached. The cache does not know any image format: the code
// that starts the package gives it its reader once.
#pragma once
#include <cstdint>

struct KeyedTable;

// Reads the image file at path into packed RGB pixels (malloc, 3 bytes a pixel, top row first)
// with their width and height; null on failure with *message a text naming the path, valid
// until the reader's next call.
typedef uint8_t *(*ImageReadFn)(const char *path, int32_t *width, int32_t *height, const char **message);

// One decoded image shared by every layer slot that names the same path.
struct ImageCacheEntry {
    char *file;             // owned copy of the path it was loaded from; the lookup key (exact)
    uint32_t width;         // pixels
    uint32_t height;        // pixels
    uint8_t *pixels;        // owned: packed RGB, 3 bytes a pixel, top row first
    uint8_t *keyed_pixels;  // owned: RGBA copy with the colour key applied; null until asked for
    uint32_t references;    // number of layer slots holding this image
    uint32_t id;            // the entry's key in the cache table
    uint32_t next_same_key; // id of the next entry whose path has the same index key, 0 for none
    int64_t file_size;      // size of the file when it was read, -1 when unknown
    int64_t file_mtime_sec; // its modification time then: seconds ...
    int64_t file_mtime_nsec; // ... and nanoseconds
    uint32_t replaced;      // 1 once a newer read of the file took its place: found only by its own text
};

// Sets the function that reads image files (at start-up, before the first load); null for none.
void image_cache_set_reader(ImageReadFn read);
// RGB pixels of the image at path, read on first use and shared afterwards (one more
// reference); null on failure with width and height 0 and the reader's message as last error.
// A file whose size or modification time differs from when the cache read it is read again
// into a new entry, which later loads share; layer slots that hold the old entry keep it.
uint8_t *image_cache_load(const char *path, int32_t *width, int32_t *height);
// One more reference to the entry image_cache_find gives for path, without looking at the
// file; its RGB pixels, or null when there is none.
uint8_t *image_cache_hold(const char *path);
// Drops one reference to the entry image_cache_find gives for path, freeing the image at 0;
// 1 when there was one, else 0.
int image_cache_release(const char *path);
// The entry's RGBA copy with pixels of r, g, b made transparent, built on the first call
// (the first key asked for wins); null when path finds no entry. References are unchanged.
uint8_t *image_cache_colour_key(const char *path, uint8_t r, uint8_t g, uint8_t b);
// The cache entry of path, or null: the entry whose own file text path is (a slot holds that
// text, so it finds the very image the slot holds, replaced or not), else the newest entry
// read from that path (exact comparison, through the index).
ImageCacheEntry *image_cache_find(const char *path);
// The cache table of ImageCacheEntry records (integer keys), or null before the first load.
KeyedTable *image_cache_table(void);
