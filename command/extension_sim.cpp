// The simulation build's start-up: the physics hooks of the viewer and the
// handler of the simulate subcommand.
#include "command/app_state.h"
#include "command/cmd_simulate.h"
#include "command/command_proc.h"
#include "command/extension.h"
#include "physics/physics.h"
#include "viewer/loaded_models.h"

int extension_init()
{
    viewer_set_physics_hooks(&g_app.viewer, phys_rescale_all, phys_release_object);
    return cmd_register_subcommand("simulate", cmd_simulate, nullptr);
}
