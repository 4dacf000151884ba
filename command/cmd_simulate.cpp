// The simulation build's Tcl side of the physics: the simulate subcommand and
// the step timer that reports to the simulate procedure.
#include "command/cmd_simulate.h"

#include "command/app_state.h"
#include "command/tcl_glue.h"
#include "physics/physics.h"
#include "viewer/viewer.h"

#include <string>

// Seconds of one step of the simulation timer, and its requested delay in ms.
constexpr float TIMER_STEP = 1.0f;
constexpr int TIMER_DELAY = 0;

int32_t g_sim_timer_pending = 0;

int cmd_simulate(char **words)
{
    return 1;
}

// The procedure name is read when the timer fires and copied before the call,
// since the procedure may register another one and free this name.
void cmd_simulate_timer(ClientData data)
{
    g_sim_timer_pending = 0;
    Viewer *viewer = static_cast<Viewer *>(data);
    const char *proc = g_app.callbacks.simulate_proc;
    if (!viewer || !proc || !viewer->simulating) return;
    std::string name(proc);
    phys_step(viewer, TIMER_STEP);
    const char *words[2] = {name.c_str(), "SIMULATE"};
    tcl_eval_callback_words("simulate", 2, words);
}

// The timer is always scheduled while simulating, so waiting for the next event
// never waits longer than its delay.
int cmd_simulate_wait()
{
    Viewer *viewer = &g_app.viewer;
    while (viewer->simulating) {
        if (!g_sim_timer_pending) {
            g_sim_timer_pending = 1;
            tcl_create_timer(TIMER_DELAY, cmd_simulate_timer, viewer);
        }
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
    }
    return 0;
}
