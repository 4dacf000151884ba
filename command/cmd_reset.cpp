// The reset subcommand: empties the viewer and puts the camera home.
#include "command/cmd_reset.h"

#include "command/app_state.h"
#include "viewer/camera.h"
#include "viewer/loaded_models.h"
#include "viewer/viewer.h"

// The viewer's reset without defaults frees every physics body through its
// collide release hook before the caches go. The status texts wait until the
// camera is home too, so a status procedure acts on the reset scene and view.
int cmd_reset()
{
    viewer_hold_hooks(&g_app.viewer);
    viewer_reset(&g_app.viewer, 0);
    view_reset(&g_app.view);
    viewer_release_hooks(&g_app.viewer);
    return 1;
}
