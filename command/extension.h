// The part each build adds on top of the command layer: the simulation build's
// physics, the print build's printing. The command layer names neither; each
// build links exactly one definition of the start-up below.
#pragma once

// The build's own start-up (simulation build: command/extension_sim.cpp; print
// build: print/print.cpp): registers its subcommands with
// cmd_register_subcommand and installs its hooks. Runs once, when the package
// first loads, after the viewer started. 1, or 0 when part of it failed.
int extension_init();
