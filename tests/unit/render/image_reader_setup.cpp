// This program's start-up: the image cache reads TGA files.
#include "tests/unit/image_reader_setup.h"
