// The simulation build's Tcl side of the physics: the simulate subcommand and
// the timer that steps the world and reports each step to the registered
// simulate procedure.
#pragma once
#include <tcl.h>

#include <cstdint>

// 1 while a simulation timer is scheduled.
extern int32_t g_sim_timer_pending;

// The simulate subcommand: does nothing and sets no result; 1.
int cmd_simulate(char **words);
// Timer procedure: steps 1.0 and calls the registered simulate procedure with the
// word SIMULATE while data (the viewer) is simulating.
void cmd_simulate_timer(ClientData data);
// Keeps a simulation timer scheduled and handles Tcl events until the viewer stops
// simulating; 0.
int cmd_simulate_wait();
