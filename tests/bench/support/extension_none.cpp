// The benchmark programs that link the command layer are a build with no part
// of its own on top: nothing to start.
#include "command/extension.h"

int extension_init()
{
    return 1;
}
