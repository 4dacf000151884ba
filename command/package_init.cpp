// Package initialisation: what Tcl's `load` runs for the package Druvex. The
// package serves one interpreter per process: the first that loads it.
#include "command/app_state.h"
#include "command/callbacks.h"
#include "command/command_proc.h"
#include "command/extension.h"
#include "command/tcl_glue.h"
#include "formats/tga.h"
#include "viewer/loaded_models.h"
#include "viewer/view_callbacks.h"
#include "viewer/viewer.h"
#include "viewer/window.h"

#include <tcl.h>

#include <cstring>

// The namespace of the package's Tcl procedures, made in every build.
static const char PACKAGE_NAMESPACE[] = "::druvex";
// Why a second interpreter cannot load the package.
static const char OTHER_INTERP_TEXT[] = "druvex: the package serves one interpreter per process and already serves another";
static const char GONE_INTERP_TEXT[] =
    "druvex: the package serves one interpreter per process and the one it served has been deleted";

// Run when the druvex command goes (deleted or renamed): the library is taken
// out of the interpreter's list of loaded libraries (it is linked to stay in
// the process, with its state) and the package is no longer provided (its
// index script is kept), so a later `load` or `package require` runs
// Druvex_Init again.
static const char LOST_SCRIPT[] =
    "apply {{} {foreach pair [info loaded {}] {if {[lindex $pair 1] eq {Druvex}} {"
    "catch {unload -- [lindex $pair 0] Druvex}}};"
    " set v [package provide Druvex]; if {$v eq {}} return;"
    " set s [package ifneeded Druvex $v]; package forget Druvex;"
    " if {$s ne {}} {package ifneeded Druvex $v $s}}}";

// Which interpreter the package serves.
struct PackageState {
    int started;      // 1 once a Druvex_Init succeeded: the state below and g_app are live
    int served_gone;  // 1 once the served interpreter was deleted
};

AppState g_app;
static PackageState g_package;

static int create_command();
static int serve_again(Tcl_Interp *interp);
static int refuse(Tcl_Interp *interp, const char *text);
static void on_command_lost(ClientData data, Tcl_Interp *interp, const char *old_name, const char *new_name,
                            int flags);
static void on_interp_deleted(ClientData data, Tcl_Interp *interp);

extern "C" __attribute__((visibility("default"))) int Druvex_Init(Tcl_Interp *interp)
{
    if (g_package.started) return serve_again(interp);
    // A failed glue set-up leaves nothing started, so a later load may try again.
    if (!tcl_glue_init(interp)) return TCL_ERROR;
    if (!create_command()) return TCL_ERROR;
    g_package.started = 1;
    Tcl_CallWhenDeleted(interp, on_interp_deleted, nullptr);
    tcl_ensure_namespace(PACKAGE_NAMESPACE);
    memset(&g_app, 0, sizeof g_app);
    tga_set_image_reader();
    win_init(tcl_tk_instance());
    viewer_init(&g_app.viewer);
    viewer_set_status_hook(&g_app.viewer, cb_status_hook);
    viewer_set_message_hook(&g_app.viewer, cb_message_hook);
    view_callbacks_init(&g_app.view, &g_app.viewer, cb_send_mouse);
    g_app.view.rescale_viewer = &g_app.viewer;
    // The build's own part; a failure there (the print dialog's script) leaves
    // the rest of the package working.
    extension_init();
    return TCL_OK;
}

// Tcl's `unload`: the library is linked so that it never leaves the process,
// so everything is kept and a later `load` in the served interpreter gives the
// command back.
extern "C" __attribute__((visibility("default"))) int Druvex_Unload(Tcl_Interp *interp, int flags)
{
    return TCL_OK;
}

// A later load: the served interpreter gets its command again when it lost it
// (renamed away or deleted); any other interpreter is refused.
static int serve_again(Tcl_Interp *interp)
{
    if (g_package.served_gone) return refuse(interp, GONE_INTERP_TEXT);
    if (interp != g_glue.interp) return refuse(interp, OTHER_INTERP_TEXT);
    tcl_ensure_namespace(PACKAGE_NAMESPACE);
    if (!tcl_has_command("druvex", druvex_cmd) && !create_command()) return TCL_ERROR;
    return TCL_OK;
}

// Registers `druvex`, watched so that losing it (renamed or deleted) lets a
// later `package require` load the package again. 1, or 0.
static int create_command()
{
    if (!tcl_create_command("druvex", druvex_cmd, nullptr)) return 0;
    Tcl_TraceCommand(g_glue.interp, "druvex", TCL_TRACE_RENAME | TCL_TRACE_DELETE, on_command_lost, nullptr);
    return 1;
}

// The druvex command was renamed or deleted: ready to be loaded again, unless
// the whole interpreter is going. The interpreter's state is kept across the script.
static void on_command_lost(ClientData data, Tcl_Interp *interp, const char *old_name, const char *new_name,
                            int flags)
{
    if (Tcl_InterpDeleted(interp)) return;
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_EvalEx(interp, LOST_SCRIPT, -1, TCL_EVAL_GLOBAL);
    Tcl_RestoreInterpState(interp, state);
}

// Fails the load with the text as the Tcl error.
static int refuse(Tcl_Interp *interp, const char *text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return TCL_ERROR;
}

// The served interpreter is being deleted: no later load may reach it.
static void on_interp_deleted(ClientData data, Tcl_Interp *interp)
{
    g_package.served_gone = 1;
}
