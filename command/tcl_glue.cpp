// The glue to Tcl and Tk: the interpreter, word lists, evaluation, message boxes and results.
#include "command/tcl_glue.h"

#include "foundation/str.h"

#include <tk.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef DRUVEX_TCL_LIBRARY
// The Tcl library directory a build gets when it defines none; only tcl_create_app_interp reads
// it, for both the environment and the interpreter's tcl_library variables.
#define DRUVEX_TCL_LIBRARY "/usr/share/tcltk/tcl8.6"
#endif
#ifndef DRUVEX_TK_LIBRARY
#define DRUVEX_TK_LIBRARY "/usr/share/tcltk/tk8.6"
#endif

// Shared by every function below: the interpreter, the stack of word lists of running druvex
// commands, the two path prefixes and the flag that stops message boxes.
GlueState g_glue;

static int message_box(const char *title, const char *icon, const char *text);
static int is_ascii(const char *text);
static int system_is_utf8();
static int eval_objv(int count, const char *const *words);
static int report_callback(int code, const char *type);
static void set_pending_result(Tcl_Obj *result);
static Tk_Window window_of(const char *path);
static int on_x_error(ClientData data, XErrorEvent *error);

int tcl_glue_init(Tcl_Interp *interp)
{
    // Everything is zeroed before the interpreter is stored, so this must run before any other
    // glue call; a later call wipes the word-list stack and the prefixes.
    memset(&g_glue, 0, sizeof g_glue);
    g_glue.interp = interp;
    if (Tcl_InitStubs(interp, "8.4", 0) == nullptr) return 0;
    if (Tk_InitStubs(interp, "8.4", 0) == nullptr) return 0;
    return 1;
}

WordList *tcl_split_args(int argc, const char *const *argv)
{
    // The new list is pushed on g_glue.words, linked to the outer one, so a druvex command run
    // from a handler's own Tcl callback keeps its words and pending result apart from the command
    // that called it.
    WordList *list = static_cast<WordList *>(calloc(1, sizeof(WordList)));
    list->outer = g_glue.words;
    g_glue.words = list;
    int count = 0;
    // Each argument is turned into the system encoding and cut by str_field at spaces into
    // successive fields until it returns null; at most WORD_LIST_SIZE - 1 words are kept, so the
    // zeroed last slot always ends the list.
    for (int a = 0; a < argc && count < WORD_LIST_SIZE - 1; a++) {
        std::string argument = tcl_to_system(argv[a]);
        for (int f = 0; count < WORD_LIST_SIZE - 1; f++) {
            char *word = str_field(argument.c_str(), ' ', f);
            if (!word) break;
            list->words[count++] = word;
        }
    }
    return list;
}

void tcl_free_args()
{
    // Pops the innermost list; its words are freed up to the first null and its pending result
    // loses the reference set_pending_result took.
    WordList *list = g_glue.words;
    if (!list) return;
    for (int i = 0; i < WORD_LIST_SIZE && list->words[i]; i++) free(list->words[i]);
    if (list->result) Tcl_DecrRefCount(list->result);
    g_glue.words = list->outer;
    free(list);
    // Once the outermost command ends, message boxes may show again.
    if (!g_glue.words) g_glue.boxes_stopped = 0;
}

void tcl_finish_result()
{
    // Must run before tcl_free_args, which drops the pending result's reference; with no pending
    // result the command's result is empty.
    WordList *list = g_glue.words;
    if (list && list->result) Tcl_SetObjResult(g_glue.interp, list->result);
    else Tcl_ResetResult(g_glue.interp);
}

int tcl_create_command(const char *name, Tcl_CmdProc *proc, ClientData data)
{
    if (!name || !proc) return 0;
    // A command of the same name is replaced, so this also gives back a druvex that was renamed
    // away.
    Tcl_CreateCommand(g_glue.interp, name, proc, data, nullptr);
    return 1;
}

std::string tcl_to_system(const char *text)
{
    if (!text) return std::string();
    // ASCII text and a UTF-8 system need no conversion; the text is returned as a copy.
    if (is_ascii(text) || system_is_utf8()) return text;
    Tcl_DString converted;
    Tcl_UtfToExternalDString(nullptr, text, -1, &converted);
    std::string out(Tcl_DStringValue(&converted), static_cast<size_t>(Tcl_DStringLength(&converted)));
    Tcl_DStringFree(&converted);
    // A NUL character would cut the text short: such a text stays as Tcl holds it.
    if (out.find('\0') != std::string::npos) return text;
    return out;
}

std::string tcl_from_system(const char *text)
{
    if (!text) return std::string();
    // The same shortcut as tcl_to_system, but with no check for NUL characters in this direction.
    if (is_ascii(text) || system_is_utf8()) return text;
    Tcl_DString converted;
    Tcl_ExternalToUtfDString(nullptr, text, -1, &converted);
    std::string out(Tcl_DStringValue(&converted), static_cast<size_t>(Tcl_DStringLength(&converted)));
    Tcl_DStringFree(&converted);
    return out;
}

int tcl_has_command(const char *name, Tcl_CmdProc *proc)
{
    Tcl_CmdInfo info;
    if (!name || !Tcl_GetCommandInfo(g_glue.interp, name, &info)) return 0;
    // Only a string-based command whose procedure is this one counts; another command given the
    // same name does not.
    return !info.isNativeObjectProc && info.proc == proc;
}

int tcl_ensure_namespace(const char *name)
{
    if (!name) return 0;
    // An existing namespace is kept as it is and still counts as success.
    if (Tcl_FindNamespace(g_glue.interp, name, nullptr, 0)) return 1;
    return Tcl_CreateNamespace(g_glue.interp, name, nullptr, nullptr) != nullptr;
}

int tcl_create_obj_command(const char *name, Tcl_ObjCmdProc *proc, ClientData data)
{
    if (!name || !proc) return 0;
    Tcl_CreateObjCommand(g_glue.interp, name, proc, data, nullptr);
    return 1;
}

int tcl_eval(const char *script)
{
    if (!script) return 0;
    // Only TCL_ERROR is a failure; return, break and continue codes count as success.
    return Tcl_GlobalEval(g_glue.interp, script) == TCL_ERROR ? 0 : 1;
}

int tcl_eval_words(int count, const char *const *words)
{
    if (count < 1 || !words) return 0;
    // Each word is passed as its own object, so nothing in a word is substituted or split again.
    return eval_objv(count, words) == TCL_ERROR ? 0 : 1;
}

int tcl_eval_callback_words(const char *type, int count, const char *const *words)
{
    if (count < 1 || !words) return 0;
    // A failure goes to the background-error handler instead of the caller's result.
    return report_callback(eval_objv(count, words), type);
}

int tcl_info_box(const char *text)
{
    return message_box("Information", "info", text);
}

int tcl_error_box(const char *text)
{
    return message_box("Error", "error", text);
}

int tcl_script_error_box(const char *what, const char *reason)
{
    std::string text = std::string("tcl/tk script error: ") + (what ? what : "unknown") +
                       "\nreason: " + (reason ? reason : "unknown");
    return tcl_error_box(text.c_str());
}

unsigned long tcl_tk_hwnd(const char *path)
{
    Tk_Window win = window_of(path);
    if (!win) return 0;
    Tk_MakeWindowExist(win);
    return Tk_WindowId(win);
}

void *tcl_tk_instance()
{
    Tk_Window main = Tk_MainWindow(g_glue.interp);
    return main ? static_cast<void *>(Tk_Display(main)) : nullptr;
}

Tcl_TimerToken tcl_create_timer(int milliseconds, Tcl_TimerProc *proc, ClientData data)
{
    // Delays under 10 ms are raised to 10: the simulation timer's requested 0 becomes a 10 ms
    // timer.
    if (milliseconds < 10) milliseconds = 10;
    return Tcl_CreateTimerHandler(milliseconds, proc, data);
}

void tcl_set_path_prefix(const char *text)
{
    if (!text) {
        g_glue.path_prefix = nullptr;
        return;
    }
    // The text is copied into the fixed buffer, cut to its size, so the caller's string need not
    // outlive the call.
    str_copy_bounded(text, g_glue.prefix_text, sizeof g_glue.prefix_text);
    g_glue.path_prefix = g_glue.prefix_text;
}

void tcl_set_path_prefix2(const char *text)
{
    if (!text) {
        g_glue.path_prefix2 = nullptr;
        return;
    }
    str_copy_bounded(text, g_glue.prefix2_text, sizeof g_glue.prefix2_text);
    g_glue.path_prefix2 = g_glue.prefix2_text;
}

const char *tcl_script_path(const char *name)
{
    // The path lives in one static string: the pointer holds only until the next call, which
    // tcl_source respects by using it at once.
    static std::string path;
    path.clear();
    if (g_glue.path_prefix) path += g_glue.path_prefix;
    if (g_glue.path_prefix2) path += g_glue.path_prefix2;
    if (name) path += name;
    // Backslashes become forward slashes: prefix "a\b\" and name "x.tcl" give "a/b/x.tcl".
    for (char &c : path)
        if (c == '\\') c = '/';
    return path.c_str();
}

int tcl_source(const char *name)
{
    const char *words[2] = {"source", tcl_script_path(name)};
    return tcl_eval_words(2, words);
}

void tcl_set_result_bytes(const unsigned char *bytes, int count)
{
    // A null or empty byte array sets nothing, leaving any earlier pending result in place.
    if (!bytes || count < 1) return;
    set_pending_result(Tcl_NewByteArrayObj(bytes, count));
}

int tcl_tk_attach_hwnd(const char *path, unsigned long window)
{
    Tk_Window win = window_of(path);
    if (!win || window == 0) return 0;
    Tk_MakeWindowExist(win);
    Display *display = Tk_Display(win);
    int failed = 0;
    // The handler with all -1 values catches every X error on this display; XSync makes the
    // reparent reach the server and report any error before the handler is removed.
    Tk_ErrorHandler handler = Tk_CreateErrorHandler(display, -1, -1, -1, on_x_error, &failed);
    XReparentWindow(display, static_cast<Window>(window), Tk_WindowId(win), 0, 0);
    XSync(display, False);
    Tk_DeleteErrorHandler(handler);
    return failed ? 0 : 1;
}

const char *tcl_tk_class(const char *path)
{
    Tk_Window win = window_of(path);
    return win ? Tk_Class(win) : nullptr;
}

int tcl_tk_set_class(const char *path, const char *class_name)
{
    Tk_Window win = window_of(path);
    if (!win || !class_name) return 0;
    Tk_SetClass(win, class_name);
    return 1;
}

unsigned long tcl_tk_create_child(const char *name, const char *parent_path)
{
    Tk_Window parent = window_of(parent_path);
    if (!parent || !name) return 0;
    // The name is converted to Tcl's UTF-8; a null screen name makes the window an internal child
    // of the parent.
    Tk_Window win = Tk_CreateWindow(g_glue.interp, parent, tcl_from_system(name).c_str(), nullptr);
    if (!win) return 0;
    Tk_MakeWindowExist(win);
    return Tk_WindowId(win);
}

char *tcl_read_file(const char *path)
{
    if (!path) return nullptr;
    Tcl_Obj *path_obj = Tcl_NewStringObj(tcl_from_system(path).c_str(), -1);
    Tcl_IncrRefCount(path_obj);
    // The path object is held across the open so it is freed only after Tcl has used it.
    Tcl_Channel chan = Tcl_FSOpenFileChannel(g_glue.interp, path_obj, "r", 0);
    Tcl_DecrRefCount(path_obj);
    if (!chan) return nullptr;
    // Binary translation and encoding make each character read one unchanged byte, so the byte
    // array holds the file as stored.
    Tcl_SetChannelOption(g_glue.interp, chan, "-translation", "binary");
    Tcl_SetChannelOption(g_glue.interp, chan, "-encoding", "binary");
    Tcl_Obj *data = Tcl_NewObj();
    Tcl_IncrRefCount(data);
    int failed = 0;
    for (;;) {
        // Reads up to 32768 characters at a time, appending to data; a shorter read means the end:
        // a 40000-byte file takes 32768, then 7232, and stops.
        int n = Tcl_ReadChars(chan, data, 32768, 1);
        if (n < 0) {
            failed = 1;
            break;
        }
        if (n < 32768) break;
    }
    Tcl_Close(g_glue.interp, chan);
    char *result = nullptr;
    int length = 0;
    unsigned char *bytes = Tcl_GetByteArrayFromObj(data, &length);
    // An empty file gives null, as a read failure does; otherwise the caller gets a malloc'd copy
    // of exactly length bytes.
    if (!failed && length > 0) {
        result = static_cast<char *>(malloc(static_cast<size_t>(length)));
        memcpy(result, bytes, static_cast<size_t>(length));
    }
    Tcl_DecrRefCount(data);
    return result;
}

void tcl_set_result(const char *text)
{
    // An empty text sets nothing, so an earlier pending result is kept.
    if (!text || !text[0]) return;
    set_pending_result(Tcl_NewStringObj(tcl_from_system(text).c_str(), -1));
}

void tcl_set_result_list(const std::vector<std::string> &items)
{
    // An empty list sets nothing; more items than an int can count are refused because Tcl_Merge
    // takes an int count.
    if (items.empty() || items.size() > static_cast<size_t>(INT_MAX)) return;
    std::vector<std::string> converted;
    converted.reserve(items.size());
    for (const std::string &item : items) converted.push_back(tcl_from_system(item.c_str()));
    std::vector<const char *> texts;
    texts.reserve(items.size());
    for (const std::string &item : converted) texts.push_back(item.c_str());
    // Tcl_Merge quotes every item so the result is a proper Tcl list; its buffer is freed once
    // copied into the object.
    char *text = Tcl_Merge(static_cast<int>(texts.size()), texts.data());
    set_pending_result(Tcl_NewStringObj(text, -1));
    Tcl_Free(text);
}

int tcl_create_app_interp(const char *program_path)
{
    static const char *tcl_library = DRUVEX_TCL_LIBRARY;
    static const char *tk_library = DRUVEX_TK_LIBRARY;
    // The environment is set before the interpreter exists, so Tcl_Init finds its library there;
    // existing values are overwritten.
    setenv("TCL_LIBRARY", tcl_library, 1);
    setenv("TK_LIBRARY", tk_library, 1);
    Tcl_Interp *interp = Tcl_CreateInterp();
    Tcl_SetVar(interp, "argv", "", TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "argc", "0", TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "argv0", program_path ? program_path : "", TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "tcl_interactive", "0", TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "tcl_library", tcl_library, TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "tcl_libPath", tcl_library, TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "tk_library", tk_library, TCL_GLOBAL_ONLY);
    Tcl_SetVar2(interp, "env", "TCL_LIBRARY", tcl_library, TCL_GLOBAL_ONLY);
    Tcl_SetVar2(interp, "env", "TK_LIBRARY", tk_library, TCL_GLOBAL_ONLY);
    if (Tcl_Init(interp) != TCL_ERROR) {
        // The library's tclIndex is sourced so its procedures can be autoloaded.
        Tcl_GlobalEval(interp, "set dir $tcl_library;source $dir/tclIndex;unset dir");
        // Tk joins as a loadable package: its C entry points are not in the stub tables.
        if (Tcl_GlobalEval(interp, "package require Tk") != TCL_ERROR) {
            Tcl_GlobalEval(interp, "set dir $tk_library;source $dir/tclIndex;unset dir");
        }
    }
    tcl_glue_init(interp);
    return 1;
}

// Runs tk_messageBox with the text as one word, so nothing in it is substituted.
// A failure inside a command stops every further box until the outermost
// command ends.
static int message_box(const char *title, const char *icon, const char *text)
{
    // While stopped, no box shows and the caller gets TCL_ERROR.
    if (g_glue.boxes_stopped) return TCL_ERROR;
    std::string message = text ? text : "unknown";
    // Double quotes in the message are shown as single quotes.
    for (char &c : message)
        if (c == '"') c = '\'';
    const char *words[9] = {"tk_messageBox", "-type", "ok", "-title", title, "-icon", icon, "-message",
                            message.c_str()};
    int code = eval_objv(9, words);
    // Only a failure inside a druvex command stops later boxes; outside one each box is tried
    // anew.
    if (code != TCL_OK && g_glue.words) g_glue.boxes_stopped = 1;
    return code;
}

// 1 when every byte of the text is ASCII: the same in every system encoding.
static int is_ascii(const char *text)
{
    // Bytes are read unsigned so that any byte of 0x80 or above is caught.
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
        if (*c >= 0x80) return 0;
    return 1;
}

// 1 when the system encoding is UTF-8, Tcl's own form: texts then pass as they
// are, so bytes that are no UTF-8 (names from model files) come back unchanged.
static int system_is_utf8()
{
    // A null encoding asks Tcl for the system encoding's name.
    const char *name = Tcl_GetEncodingName(nullptr);
    return name && strcmp(name, "utf-8") == 0;
}

// Evaluates the words (system encoding) as one command at global level; returns the Tcl code.
static int eval_objv(int count, const char *const *words)
{
    // Each word is converted and held by a reference so the evaluation cannot free it; all are
    // released after Tcl_EvalObjv returns.
    std::vector<Tcl_Obj *> objv(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        objv[i] = Tcl_NewStringObj(tcl_from_system(words[i]).c_str(), -1);
        Tcl_IncrRefCount(objv[i]);
    }
    int code = Tcl_EvalObjv(g_glue.interp, count, objv.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj *obj : objv) Tcl_DecrRefCount(obj);
    return code;
}

// Hands a callback's failure to the background-error handler (which empties the
// result); 1 when the code is TCL_OK, else 0. Tcl before 8.6 has only the older
// entry, which takes the error from the result and errorInfo.
static int report_callback(int code, const char *type)
{
    if (code == TCL_OK) return 1;
    if (code == TCL_ERROR) {
        // Only an error gets the extra errorInfo line, for example "(druvex simulate callback)"
        // for the type "simulate".
        std::string where = std::string("\n    (druvex ") + (type ? type : "unknown") + " callback)";
        Tcl_AddErrorInfo(g_glue.interp, where.c_str());
    }
    int major = 0, minor = 0;
    Tcl_GetVersion(&major, &minor, nullptr, nullptr);
    // The choice is made at run time because the stubs accept any Tcl from 8.4 on.
    if (major > 8 || (major == 8 && minor >= 6)) Tcl_BackgroundException(g_glue.interp, code);
    else Tcl_BackgroundError(g_glue.interp);
    return 0;
}

// Makes a new object the running command's pending result, or the
// interpreter's result when no command runs.
static void set_pending_result(Tcl_Obj *result)
{
    // Outside any druvex command the object goes straight into the interpreter.
    WordList *list = g_glue.words;
    if (!list) {
        Tcl_SetObjResult(g_glue.interp, result);
        return;
    }
    // The pending object is held until tcl_finish_result hands it on; a second result replaces and
    // releases the first, so the last one set wins.
    Tcl_IncrRefCount(result);
    if (list->result) Tcl_DecrRefCount(list->result);
    list->result = result;
}

// The Tk window of a path, or null (the lookup's error message is dropped).
static Tk_Window window_of(const char *path)
{
    if (!path || !g_glue.interp) return nullptr;
    Tk_Window main = Tk_MainWindow(g_glue.interp);
    if (!main) return nullptr;
    Tk_Window win = Tk_NameToWindow(g_glue.interp, tcl_from_system(path).c_str(), main);
    // A failed lookup leaves an error message in the interpreter's result, which is cleared here.
    if (!win) Tcl_ResetResult(g_glue.interp);
    return win;
}

// Counts an X error of a trapped request as a failure instead of ending the process.
static int on_x_error(ClientData data, XErrorEvent *error)
{
    *static_cast<int *>(data) = 1;
    // Returning 0 tells Tk the error is handled, so it goes no further.
    return 0;
}
