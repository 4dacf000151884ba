// The files a .mod file names that its folder does not hold.
#include "formats/mod_files.h"

#include "formats/text_reader.h"
#include "foundation/file_table.h"
#include "foundation/last_error.h"
#include "foundation/path.h"

#include <unordered_set>

// A file being read for the files it names.
struct NamedFiles {
    std::string folder;                   // the file's folder, where what it names is found
    std::vector<std::string> missing;     // those not there, in order
    std::unordered_set<std::string> met;  // every path met, so that each is asked about once
};

static void gather_named(void *user);

std::vector<std::string> mod_files_missing(const char *path)
{
    NamedFiles named;
    if (!path) return named.missing;
    const char *last = err_last();
    std::string error = last ? last : "";
    int had_error = last != nullptr;
    char *folder = path_directory(path);
    named.folder = folder ? folder : "";
    reader_run_file(path, "#", 1, gather_named, &named);
    err_set(had_error ? error.c_str() : nullptr);
    return named.missing;
}

// Line callback of mod_files_missing (user value: the NamedFiles): the file of an image,
// mirrorimage, reflect or child line that the folder does not hold is missing.
static void gather_named(void *user)
{
    NamedFiles *named = static_cast<NamedFiles *>(user);
    if (reader_token_count() < 2) return;
    std::string file = reader_token_text(1);
    if (reader_token_is("child", 0))
        file += ".mod";
    else if (!reader_token_is("image", 0) && !reader_token_is("mirrorimage", 0) && !reader_token_is("reflect", 0))
        return;
    std::string path = named->folder + file;
    if (!named->met.insert(path).second) return;
    if (!file_exists(path.c_str())) named->missing.push_back(path);
}
