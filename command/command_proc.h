// The `druvex` command: its procedure and the subcommand dispatcher.
#pragma once
#include <tcl.h>

// The command procedure registered as `druvex`; always TCL_OK. The result is
// what the subcommand's handler set, empty when it set none.
int druvex_cmd(ClientData data, Tcl_Interp *interp, int argc, const char *argv[]);
// A subcommand's handler that receives the words from the subcommand on.
typedef int (*SubcommandWithWords)(char **words);
// A subcommand's handler that receives nothing.
typedef int (*SubcommandNoWords)();

// Runs the first subcommand found among words[1..]; shows the unknown-command text
// when none matches.
void cmd_dispatch(char **words);
// Lets a build add its own subcommand (after the rows of the same first letter)
// or give a listed one its handler; exactly one handler is set, the name (kept,
// not copied) begins with a letter from a to s. 1, or 0 for a bad row or a
// full table.
int cmd_register_subcommand(const char *name, SubcommandWithWords with_words, SubcommandNoWords no_words);
