// Child lines of .mod files: the one reader of a child line's values, and the one rule for
// where a child's file is found and whether it may join a model: it must not lead back to the
// model or to a model above it, which no read of the files could then end.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct Model;

// Deepest nesting of child models below a model read from its file.
constexpr int MOD_MAX_CHILD_DEPTH = 32;
// Most models one load builds, the top model included: far above any real scene, it stops
// files that name their child several times from multiplying into millions of models.
constexpr int32_t MOD_MAX_LOAD_MODELS = 65536;

extern const char MOD_CHILD_LOOP[];     // "Child model would contain its parent"
extern const char MOD_CHILD_MISSING[];  // "Cannot find child model"
extern const char MOD_CHILD_NESTED[];   // "Child models nested too deeply"
extern const char MOD_CHILD_MANY[];     // "Too many child models"

// The values of a child line.
struct ModChildLine {
    const char *name;         // token 1, valid until the line reader's next line
    float position[3];
    float scale[3];
    const char *rotation[3];  // tokens 8 to 10, valid as name
};

// A file below a child, read once: the files its child lines name, and what a load of it
// builds.
struct ModChildNode {
    std::string open_path;              // the file as found on disk
    std::vector<std::string> children;  // identities of the files its child lines name, in order
    int32_t models;                     // models a load of it builds, itself included; 0 until
                                        // counted, -1 while being counted
    int32_t height;                     // levels of models a load of it builds, itself one
    int read;                           // 1 once its child lines are known
};

// The files below the children checked so far, by identity, so that each is read once, and
// the identity of each path met, so that the file system is asked about a path once.
struct ModChildFiles {
    std::unordered_map<std::string, ModChildNode> nodes;
    std::unordered_map<std::string, std::string> identities;  // path as met -> its identity
    int32_t saved_models = -1;  // lines added to one model: models reading back its save
                                // builds, the lines checked so far included; -1 until counted
};

// The identities (path_identity) of the files one load is reading, from the top model's down.
typedef std::unordered_set<std::string> ModFilesAbove;

// The file of a child.
struct ModChildFile {
    std::string path;       // as messages name it: folder, name and ".mod"
    std::string open_path;  // the same file as found on disk
};

// Reads the line reader's current line as "child NAME PX PY PZ SX SY SZ ROT1 ROT2 ROT3" into
// line; 1 when it is one whose name, scale and rotation a child record holds and a write gives
// back, else 0 (no message set).
int mod_child_line(ModChildLine *line);
// Load entry: the file of a child line named name of a model loaded from directory (the
// folder as the model keeps it; found_directory, the same folder as found on disk), which file
// gets. 0 with the message naming file->path when the file cannot be read (MOD_CHILD_MISSING)
// or is, by its real path, one of the files above, which no load would end
// (MOD_CHILD_NESTED).
int mod_child_find_for_load(const char *directory, const char *found_directory,
                            const ModFilesAbove *above, const char *name, ModChildFile *file);
// Attach entry: the file of a child named name joining count models in memory, found in the
// current folder, where their saves are written and from where they are read back (file gets
// it), and whether those saves still read back. tree is the model attached with its child
// models, null when none is (yet). lines, for child lines added to one model, keeps what the
// checks of its earlier lines found, and a missing file is then refused (MOD_CHILD_MISSING);
// null otherwise. 0 with the message naming file->path when the child would lead back to a
// model it joins or one above it (MOD_CHILD_LOOP): the files those models' saves write, each
// known by its real path, against the child's file, the files its child lines name, at any
// depth, each found in the folder of the file naming it, and the files of tree's child lines;
// when tree would nest more than MOD_MAX_CHILD_DEPTH levels below the top of a model it joins,
// or the child's files would (MOD_CHILD_NESTED); or when reading back a model's save would
// build more than MOD_MAX_LOAD_MODELS models (MOD_CHILD_MANY).
int mod_child_find_for_attach(Model *const *models, int count, Model *tree, ModChildFiles *lines,
                              const char *name, ModChildFile *file);
// 1 when tree, attached below each of the count models, leaves no model more than
// MOD_MAX_CHILD_DEPTH levels below the top of that model's tree, as a read of the saved files
// allows; else 0 with MOD_CHILD_NESTED naming path. Linear in the tree.
int mod_child_tree_fits(Model *const *models, int count, Model *tree, const char *path);
// 1 when a child whose deepest model lies depth levels below the top model, in a load that
// then builds models models in all, keeps within the limits; else 0 with the message naming
// path: MOD_CHILD_NESTED past MOD_MAX_CHILD_DEPTH levels, else MOD_CHILD_MANY past
// MOD_MAX_LOAD_MODELS models.
int mod_child_within_limits(int64_t depth, int64_t models, const char *path);
