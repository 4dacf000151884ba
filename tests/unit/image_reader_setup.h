// Start-up of a unit-test program whose models read images: the image cache
// reads TGA files, as the package's start-up sets it. Included by one source
// file of each such program.
#pragma once
#include "formats/tga.h"

namespace {
const int g_image_reader_set = (tga_set_image_reader(), 1);
}
