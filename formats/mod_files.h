// The files a .mod file names that a read of it opens: its images and its child models' files,
// and which of them the file's folder does not hold, so a save can tell that it will not open.
#pragma once
#include <string>
#include <vector>

// The images (image, mirrorimage and reflect lines) and child files (child lines, NAME.mod) that
// the .mod file at path names and that its folder does not hold as readable files, in the order
// the file first names them, each once, as the folder of path and the name give them; empty when
// it names none, or when the file cannot be read. The last-error text is left as it was.
std::vector<std::string> mod_files_missing(const char *path);
