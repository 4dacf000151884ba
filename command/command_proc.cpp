// The `druvex` command procedure and its subcommand dispatcher.
#include "command/command_proc.h"

#include "command/app_state.h"
#include "command/callbacks.h"
#include "command/cmd_add.h"
#include "command/cmd_animate.h"
#include "command/cmd_create.h"
#include "command/cmd_delete.h"
#include "command/cmd_display.h"
#include "command/cmd_file.h"
#include "command/cmd_find.h"
#include "command/cmd_get.h"
#include "command/cmd_matrix.h"
#include "command/cmd_perform.h"
#include "command/cmd_reset.h"
#include "command/cmd_select.h"
#include "command/cmd_set.h"
#include "command/tcl_glue.h"
#include "viewer/frame.h"

#include <cstdio>
#include <cstring>
#include <string>

// One subcommand of the dispatcher. Exactly one of the calls is set for a
// built subcommand; an entry with neither matches its name and does nothing.
struct Subcommand {
    const char *name;
    SubcommandWithWords with_words; // receives the words from the subcommand on
    SubcommandNoWords no_words;     // receives nothing
};

// Rows the dispatcher can hold: the built-in ones and those the builds add.
constexpr int SUBCOMMAND_MAX = 32;

// The dispatcher's rows in the order names of one first letter are compared.
struct SubcommandTable {
    Subcommand rows[SUBCOMMAND_MAX];
    int count; // rows in use; 0 until the built-in rows are copied in
};

static int draw_frame();
static SubcommandTable *table();

// The subcommands every build has, in the order names of one first letter are
// compared. A build adds its own rows (`print`) or gives a listed one its
// handler (`simulate`) with cmd_register_subcommand; `simulate` does nothing
// where no build did.
static const Subcommand g_builtin_subcommands[] = {
    {"add", cmd_add, nullptr},
    {"animate", cmd_animate, nullptr},
    {"callback", cmd_callback, nullptr},
    {"create", cmd_create, nullptr},
    {"delete", cmd_delete, nullptr},
    {"display", cmd_display, nullptr},
    {"draw", nullptr, draw_frame},
    {"file", cmd_file, nullptr},
    {"find", cmd_find, nullptr},
    {"get", cmd_get, nullptr},
    {"matrix", cmd_matrix, nullptr},
    {"perform", cmd_perform, nullptr},
    {"reload", nullptr, cmd_reload},
    {"reset", nullptr, cmd_reset},
    {"set", cmd_set, nullptr},
    {"select", cmd_select, nullptr},
    {"simulate", nullptr, nullptr},
};

// The rows the dispatcher scans.
static SubcommandTable g_subcommands;

int druvex_cmd(ClientData data, Tcl_Interp *interp, int argc, const char *argv[])
{
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) {
    }
    WordList *list = tcl_split_args(argc, argv);
    if (list->words[0]) cmd_dispatch(list->words);
    tcl_finish_result();
    tcl_free_args();
    return TCL_OK;
}

void cmd_dispatch(char **words)
{
    if (!words || !words[0] || !words[1]) return;
    int i = 1;
    for (; words[i]; i++) {
        unsigned char first = static_cast<unsigned char>(words[i][0]);
        if (first < 'a' || first > 's') continue;
        const SubcommandTable *subs = table();
        for (int s = 0; s < subs->count; s++) {
            const Subcommand &sub = subs->rows[s];
            if (static_cast<unsigned char>(sub.name[0]) != first || strcmp(sub.name, words[i]) != 0) continue;
            if (sub.with_words) sub.with_words(words + i);
            else if (sub.no_words) sub.no_words();
            return;
        }
    }
    std::string text = std::string("druvex: unknown command: ") + words[i - 1];
    cb_message_hook(text.c_str());
}

int cmd_register_subcommand(const char *name, SubcommandWithWords with_words, SubcommandNoWords no_words)
{
    if (!name || name[0] < 'a' || name[0] > 's' || (with_words != nullptr) == (no_words != nullptr)) return 0;
    SubcommandTable *subs = table();
    int at = 0;
    for (int i = 0; i < subs->count; i++) {
        if (strcmp(subs->rows[i].name, name) == 0) {
            subs->rows[i].with_words = with_words;
            subs->rows[i].no_words = no_words;
            return 1;
        }
        if (subs->rows[i].name[0] <= name[0]) at = i + 1;
    }
    if (subs->count >= SUBCOMMAND_MAX) return 0;
    memmove(&subs->rows[at + 1], &subs->rows[at], sizeof(Subcommand) * (size_t)(subs->count - at));
    subs->rows[at] = {name, with_words, no_words};
    subs->count++;
    return 1;
}

// The dispatcher's rows, the built-in ones copied in on first use.
static SubcommandTable *table()
{
    if (g_subcommands.count == 0) {
        for (const Subcommand &sub : g_builtin_subcommands) g_subcommands.rows[g_subcommands.count++] = sub;
    }
    return &g_subcommands;
}

// The draw subcommand: one frame of the GL window.
static int draw_frame()
{
    view_draw_frame(&g_app.view, &g_app.viewer);
    return 1;
}
