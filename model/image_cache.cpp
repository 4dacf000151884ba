// Process-wide cache of decoded texture images shared by file path, with
// reference counts, one colour-keyed RGBA copy per image, and a fresh read of
// a file that changed on disk.
#include "model/image_cache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "foundation/keyed_table.h"
#include "foundation/last_error.h"
#include "foundation/path.h"
#include "foundation/str.h"

static const char *const MSG_NO_READER = "no image reader: %s";

// Size and modification time of a file, as the cache compares them.
struct FileStamp {
    int64_t size;  // bytes, -1 when the file could not be looked at
    int64_t sec;   // modification time: seconds ...
    int64_t nsec;  // ... and nanoseconds
};

struct ImageCache {
    int ready;          // 1 once the tables exist (first load)
    KeyedTable table;   // ImageCacheEntry records keyed by id
    KeyedTable index;   // uint32_t id of the first entry of each path hash, keyed by the hash
    uint32_t next_id;   // id of the next entry, from 1
    ImageReadFn read;   // the image file reader; null until set
};

static ImageCache g_image_cache = {0, {}, {}, 1, nullptr};

static void ensure_cache();
static ImageCacheEntry *read_entry(const char *path, const FileStamp *stamp);
static ImageCacheEntry *add_entry(const char *path, uint8_t *pixels, int32_t width, int32_t height,
                                  const FileStamp *stamp);
static FileStamp stamp_of(const char *path);
static bool stamp_changed(const ImageCacheEntry *entry, const FileStamp *stamp);
static int32_t path_key(const char *path);
static void unlink_entry(const ImageCacheEntry *entry);

void image_cache_set_reader(ImageReadFn read)
{
    g_image_cache.read = read;
}

// A cached image is shared while its file is as it was read; a file that cannot be looked at
// now (gone, say) keeps the image that was read from it. A file that changed is read again:
// the new entry comes first in its index chain and the old one, marked replaced, stays for
// the slots that hold it.
uint8_t *image_cache_load(const char *path, int32_t *width, int32_t *height)
{
    if (!path || !width || !height)
        return nullptr;
    *width = 0;
    *height = 0;
    ensure_cache();
    FileStamp stamp = stamp_of(path);
    ImageCacheEntry *entry = image_cache_find(path);
    if (entry && !stamp_changed(entry, &stamp)) {
        entry->references++;
    } else {
        // Adding may move the table's records: the old entry is found again by its id.
        int32_t old_id = entry ? static_cast<int32_t>(entry->id) : 0;
        entry = read_entry(path, &stamp);
        auto *old = static_cast<ImageCacheEntry *>(entry && old_id ? table_find(&g_image_cache.table, old_id)
                                                                   : nullptr);
        if (old)
            old->replaced = 1;
    }
    if (!entry)
        return nullptr;
    *width = static_cast<int32_t>(entry->width);
    *height = static_cast<int32_t>(entry->height);
    return entry->pixels;
}

uint8_t *image_cache_hold(const char *path)
{
    ImageCacheEntry *entry = image_cache_find(path);
    if (!entry)
        return nullptr;
    entry->references++;
    return entry->pixels;
}

int image_cache_release(const char *path)
{
    ImageCacheEntry *entry = image_cache_find(path);
    if (!entry)
        return 0;
    entry->references--;
    if (entry->references == 0) {
        unlink_entry(entry);
        free(entry->file);
        free(entry->pixels);
        free(entry->keyed_pixels);
        table_remove(&g_image_cache.table, static_cast<int32_t>(entry->id));
    }
    return 1;
}

uint8_t *image_cache_colour_key(const char *path, uint8_t r, uint8_t g, uint8_t b)
{
    ImageCacheEntry *entry = image_cache_find(path);
    if (!entry)
        return nullptr;
    if (!entry->keyed_pixels) {
        size_t count = static_cast<size_t>(entry->width) * entry->height;
        uint8_t *keyed = static_cast<uint8_t *>(malloc(count * 4));
        const uint8_t *rgb = entry->pixels;
        for (size_t i = 0; i < count; i++, rgb += 3) {
            keyed[i * 4] = rgb[0];
            keyed[i * 4 + 1] = rgb[1];
            keyed[i * 4 + 2] = rgb[2];
            keyed[i * 4 + 3] = (rgb[0] == r && rgb[1] == g && rgb[2] == b) ? 0 : 255;
        }
        entry->keyed_pixels = keyed;
    }
    return entry->keyed_pixels;
}

ImageCacheEntry *image_cache_find(const char *path)
{
    if (!path || !g_image_cache.ready)
        return nullptr;
    const uint32_t *first = static_cast<const uint32_t *>(table_find(&g_image_cache.index, path_key(path)));
    uint32_t id = first ? *first : 0;
    ImageCacheEntry *newest = nullptr;
    while (id != 0) {
        auto *entry = static_cast<ImageCacheEntry *>(table_find(&g_image_cache.table, static_cast<int32_t>(id)));
        if (!entry)
            break;
        if (entry->file == path)
            return entry;
        if (!newest && !entry->replaced && strcmp(entry->file, path) == 0)
            newest = entry;
        id = entry->next_same_key;
    }
    return newest;
}

KeyedTable *image_cache_table(void)
{
    return g_image_cache.ready ? &g_image_cache.table : nullptr;
}

// Creates the cache table on first use.
static void ensure_cache()
{
    if (g_image_cache.ready)
        return;
    table_init(&g_image_cache.table, sizeof(ImageCacheEntry), KEY_INT);
    table_init(&g_image_cache.index, sizeof(uint32_t), KEY_INT);
    g_image_cache.ready = 1;
}

// Reads the file through the reader and adds it as a new entry with one reference; the entry,
// or null with the reader's message (or the reason there is no reader) as last error.
static ImageCacheEntry *read_entry(const char *path, const FileStamp *stamp)
{
    if (!g_image_cache.read) {
        err_setf(MSG_NO_READER, path);
        return nullptr;
    }
    const char *message = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t *pixels = g_image_cache.read(path, &width, &height, &message);
    if (!pixels) {
        err_set(message ? message : "");
        return nullptr;
    }
    ImageCacheEntry *entry = add_entry(path, pixels, width, height, stamp);
    if (!entry)
        free(pixels);
    return entry;
}

// Adds an entry for path under the next id, taking the pixels over, and puts it first in its
// index chain; the entry, or null when a table could not grow (the pixels still the caller's).
static ImageCacheEntry *add_entry(const char *path, uint8_t *pixels, int32_t width, int32_t height,
                                  const FileStamp *stamp)
{
    int32_t id = static_cast<int32_t>(g_image_cache.next_id);
    int32_t key = path_key(path);
    uint32_t *first = static_cast<uint32_t *>(table_find(&g_image_cache.index, key));
    uint32_t next = first ? *first : 0;
    if (!first) {
        first = static_cast<uint32_t *>(table_add(&g_image_cache.index, key));
        if (!first)
            return nullptr;
    }
    auto *entry = static_cast<ImageCacheEntry *>(table_add(&g_image_cache.table, id));
    if (!entry) {
        if (next == 0)
            table_remove(&g_image_cache.index, key);
        return nullptr;
    }
    *first = static_cast<uint32_t>(id);
    g_image_cache.next_id++;
    entry->file = str_dup(path);
    entry->width = static_cast<uint32_t>(width);
    entry->height = static_cast<uint32_t>(height);
    entry->pixels = pixels;
    entry->keyed_pixels = nullptr;
    entry->references = 1;
    entry->id = static_cast<uint32_t>(id);
    entry->next_same_key = next;
    entry->file_size = stamp->size;
    entry->file_mtime_sec = stamp->sec;
    entry->file_mtime_nsec = stamp->nsec;
    entry->replaced = 0;
    return entry;
}

// The file's size and modification time as it lies on disk; size -1 when it cannot be looked at.
static FileStamp stamp_of(const char *path)
{
    FileStamp stamp = {-1, 0, 0};
    struct stat info;
    if (stat(path_resolve(path).c_str(), &info) != 0)
        return stamp;
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.sec = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.nsec = static_cast<int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

// True when the file was looked at now and differs in size or modification time from when
// the entry was read (or could not be looked at then).
static bool stamp_changed(const ImageCacheEntry *entry, const FileStamp *stamp)
{
    if (stamp->size < 0)
        return false;
    return stamp->size != entry->file_size || stamp->sec != entry->file_mtime_sec ||
           stamp->nsec != entry->file_mtime_nsec;
}

// Index key of a path: its FNV-1a hash folded into 1 .. INT32_MAX (keys must be positive).
static int32_t path_key(const char *path)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(path); *c; c++) {
        hash ^= *c;
        hash *= 16777619u;
    }
    hash &= 0x7fffffffu;
    return hash == 0 ? 1 : static_cast<int32_t>(hash);
}

// Takes the entry out of its index chain (before it leaves the cache table).
static void unlink_entry(const ImageCacheEntry *entry)
{
    int32_t key = path_key(entry->file);
    uint32_t *link = static_cast<uint32_t *>(table_find(&g_image_cache.index, key));
    if (!link)
        return;
    if (*link == entry->id) {
        if (entry->next_same_key == 0)
            table_remove(&g_image_cache.index, key);
        else
            *link = entry->next_same_key;
        return;
    }
    uint32_t id = *link;
    while (id != 0) {
        auto *previous = static_cast<ImageCacheEntry *>(table_find(&g_image_cache.table, static_cast<int32_t>(id)));
        if (!previous)
            return;
        if (previous->next_same_key == entry->id) {
            previous->next_same_key = entry->next_same_key;
            return;
        }
        id = previous->next_same_key;
    }
}
