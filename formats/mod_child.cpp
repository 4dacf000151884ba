// Child lines of .mod files, and where a child's file is and whether it may join a model.
#include "formats/mod_child.h"

#include "formats/text_reader.h"
#include "foundation/file_table.h"
#include "foundation/keyed_table.h"
#include "foundation/last_error.h"
#include "foundation/path.h"
#include "model/model.h"
#include "model/value_check.h"

// Counts past the limits: a tree over one of them, or a file that leads back to itself.
constexpr int32_t MODELS_OVER = MOD_MAX_LOAD_MODELS + 1;
constexpr int32_t HEIGHT_OVER = MOD_MAX_CHILD_DEPTH + 1;

const char MOD_CHILD_LOOP[] = "Child model would contain its parent";
const char MOD_CHILD_MISSING[] = "Cannot find child model";
const char MOD_CHILD_NESTED[] = "Child models nested too deeply";
const char MOD_CHILD_MANY[] = "Too many child models";

// A file being read for its child lines.
struct NodeRead {
    ModChildFiles *files;
    std::string folder;                 // its folder, which its children are found in
    std::vector<std::string> children;  // identities of the files they name
};

// A file whose tree is being counted, with what its children gave so far.
struct CountStep {
    ModChildNode *node;
    size_t next;     // its next child to count
    int32_t models;
    int32_t height;
};

static int refuse(const char *what, const std::string &path);
static int leads_back(Model *const *models, int count, Model *tree, ModChildFiles *files,
                      const ModChildFile *file);
static int32_t tree_height(Model *tree);
static int fits_all(Model *const *models, int count, ModChildFiles *lines, ModChildFiles *files,
                    const ModChildFile *file);
static int32_t saved_models(Model *model, ModChildFiles *files);
static int fits(const ModChildFile *file, int32_t *models, ModChildFiles *files);
static void saved_files(Model *const *models, int count, ModChildFiles *files,
                        std::unordered_set<std::string> *keys);
static void tree_children(Model *tree, ModChildFiles *files, std::vector<std::string> *keys);
static std::string identity(ModChildFiles *files, const std::string &path);
static std::string add_node(ModChildFiles *files, const std::string &path);
static void read_node(ModChildFiles *files, ModChildNode *node);
static void gather_child(void *user);
static void count_tree(ModChildFiles *files, ModChildNode *start);

int mod_child_line(ModChildLine *line)
{
    if (!line || reader_token_count() != 11 || !reader_token_is("child", 0)) return 0;
    for (int i = 2; i <= 7; i++)
        if (!reader_token_is_int(i) && !reader_token_is_float(i)) return 0;
    line->name = reader_token_text(1);
    for (int i = 0; i < 3; i++) {
        line->position[i] = reader_token_float(2 + i);
        line->scale[i] = reader_token_float(5 + i);
        line->rotation[i] = reader_token_text(8 + i);
    }
    return value_child_ok(line->name, line->scale, line->rotation);
}

int mod_child_find_for_load(const char *directory, const char *found_directory,
                            const ModFilesAbove *above, const char *name, ModChildFile *file)
{
    if (!name || !file) return 0;
    file->path = std::string(directory ? directory : "") + name + ".mod";
    if (found_directory)
        file->open_path = std::string(found_directory) + name + ".mod";
    else
        file->open_path = path_resolve(file->path.c_str());
    if (!file_check_readable(file->open_path.c_str(), file->path.c_str(), MOD_CHILD_MISSING)) return 0;
    if (above && !above->empty()) {
        std::string key = path_identity(file->open_path.c_str());
        if (!key.empty() && above->count(key)) return refuse(MOD_CHILD_NESTED, file->path);
    }
    return 1;
}

int mod_child_find_for_attach(Model *const *models, int count, Model *tree, ModChildFiles *lines,
                              const char *name, ModChildFile *file)
{
    if (!name || !file) return 0;
    ModChildFiles local;
    ModChildFiles *files = lines ? lines : &local;
    file->path = std::string(name) + ".mod";
    file->open_path = path_resolve(file->path.c_str());
    if (lines && !file_check_readable(file->open_path.c_str(), file->path.c_str(), MOD_CHILD_MISSING))
        return 0;
    if (leads_back(models, count, tree, files, file)) return refuse(MOD_CHILD_LOOP, file->path);
    return mod_child_tree_fits(models, count, tree, file->path.c_str()) &&
           fits_all(models, count, lines, files, file);
}

int mod_child_within_limits(int64_t depth, int64_t models, const char *path)
{
    if (depth > MOD_MAX_CHILD_DEPTH) return refuse(MOD_CHILD_NESTED, path ? path : "");
    if (models > MOD_MAX_LOAD_MODELS) return refuse(MOD_CHILD_MANY, path ? path : "");
    return 1;
}

int mod_child_tree_fits(Model *const *models, int count, Model *tree, const char *path)
{
    if (!tree) return 1;
    int64_t height = tree_height(tree);
    for (int i = 0; models && i < count; i++) {
        if (!models[i]) continue;
        int64_t depth = 0;
        for (const Model *m = models[i]->parent; m; m = m->parent) depth++;
        if (!mod_child_within_limits(depth + height, 0, path)) return 0;
    }
    return 1;
}

// 0 with the message "WHAT: PATH".
static int refuse(const char *what, const std::string &path)
{
    err_setf("%s: %s", what, path.c_str());
    return 0;
}

// 1 when the child's file leads back to a file that a save of a model it joins, or of one above
// such a model, writes (the message is the caller's).
static int leads_back(Model *const *models, int count, Model *tree, ModChildFiles *files,
                      const ModChildFile *file)
{
    std::unordered_set<std::string> saved;
    saved_files(models, count, files, &saved);
    if (saved.empty()) return 0;
    std::vector<std::string> pending;
    pending.push_back(add_node(files, file->path));
    if (tree) tree_children(tree, files, &pending);
    // Each file is followed once, so files that name each other end the walk too.
    std::unordered_set<std::string> seen;
    int loops = 0;
    while (!pending.empty() && !loops) {
        std::string key = pending.back();
        pending.pop_back();
        if (key.empty() || !seen.insert(key).second) continue;
        if (saved.count(key)) {
            loops = 1;
            continue;
        }
        ModChildNode *node = &files->nodes[key];
        read_node(files, node);
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    return loops;
}


// Levels of models in the tree, itself one. Walks with a stack of its own, each model once.
static int32_t tree_height(Model *tree)
{
    std::vector<std::pair<Model *, int32_t>> stack;
    stack.push_back({tree, 1});
    int32_t height = 0;
    while (!stack.empty()) {
        Model *model = stack.back().first;
        int32_t level = stack.back().second;
        stack.pop_back();
        if (level > height) height = level;
        for (int32_t slot = 0; slot < model->children.capacity; slot++) {
            const Child *child = static_cast<const Child *>(table_nth(&model->children, slot, 0));
            if (child && child->model) stack.push_back({child->model, level + 1});
        }
    }
    return height;
}

// 1 when reading back the save of each model the child joins still ends within the limits
// with the child's line in it; else 0 with the message naming the child's file. For lines
// added to one model, the count of the models its save reads back is kept in lines.
static int fits_all(Model *const *models, int count, ModChildFiles *lines, ModChildFiles *files,
                    const ModChildFile *file)
{
    if (lines && count == 1) {
        if (lines->saved_models < 0) lines->saved_models = saved_models(models[0], files);
        int32_t grown = lines->saved_models;
        if (!fits(file, &grown, files)) return 0;
        lines->saved_models = grown;
        return 1;
    }
    for (int i = 0; models && i < count; i++) {
        if (!models[i]) continue;
        int32_t each = saved_models(models[i], files);
        if (!fits(file, &each, files)) return 0;
    }
    return 1;
}

// Models that reading back the saved file of the model builds: itself and, through the files
// of the current folder, every child line's tree, counting at most MODELS_OVER.
static int32_t saved_models(Model *model, ModChildFiles *files)
{
    if (!model) return 0;
    // Child lines naming one file are counted once each, its tree counted once.
    std::unordered_map<std::string, int32_t> names;
    for (int32_t slot = 0; slot < model->children.capacity; slot++) {
        const Child *child = static_cast<const Child *>(table_nth(&model->children, slot, 0));
        if (child) names[child->name]++;
    }
    int64_t models = 1;
    for (const auto &name : names) {
        std::string key = add_node(files, name.first + ".mod");
        int32_t each = 1;
        if (!key.empty()) {
            ModChildNode *node = &files->nodes[key];
            count_tree(files, node);
            each = node->models;
        }
        models += static_cast<int64_t>(each) * name.second;
        if (models > MODELS_OVER) models = MODELS_OVER;
    }
    return static_cast<int32_t>(models);
}

// 1 when the child's file, attached to a model whose saved file reads back models models,
// still reads back: its tree adds models up to MOD_MAX_LOAD_MODELS in all and nests at most
// MOD_MAX_CHILD_DEPTH levels below the model; else 0 with the message naming the file. models
// grows by the tree's models.
static int fits(const ModChildFile *file, int32_t *models, ModChildFiles *files)
{
    std::string key = add_node(files, file->path);
    int32_t added = 1;
    int32_t height = 1;
    if (!key.empty()) {
        ModChildNode *node = &files->nodes[key];
        count_tree(files, node);
        added = node->models;
        height = node->height;
    }
    // The child is one level below the model, and its tree's deepest model is height levels so.
    if (!mod_child_within_limits(height, static_cast<int64_t>(*models) + added, file->path.c_str()))
        return 0;
    *models += added;
    return 1;
}

// The files that saves of the models and of every model above them write: NAME.mod in the
// current folder.
static void saved_files(Model *const *models, int count, ModChildFiles *files,
                        std::unordered_set<std::string> *keys)
{
    for (int i = 0; models && i < count; i++) {
        for (const Model *m = models[i]; m; m = m->parent) {
            if (!m->name[0]) continue;
            std::string key = identity(files, std::string(m->name) + ".mod");
            if (!key.empty()) keys->insert(key);
        }
    }
}

// Appends the files of every child line of the tree, depth first: a save writes them as they
// are, and the saved files are found from the current folder. Trees in memory keep within the
// levels a read allows, so the walk's depth is bounded.
static void tree_children(Model *tree, ModChildFiles *files, std::vector<std::string> *keys)
{
    for (int32_t slot = 0; slot < tree->children.capacity; slot++) {
        const Child *child = static_cast<const Child *>(table_nth(&tree->children, slot, 0));
        if (!child) continue;
        keys->push_back(add_node(files, std::string(child->name) + ".mod"));
        if (child->model) tree_children(child->model, files, keys);
    }
}

// The identity of the file at path (path_identity), asked of the file system once a path.
static std::string identity(ModChildFiles *files, const std::string &path)
{
    auto known = files->identities.find(path);
    if (known == files->identities.end())
        known = files->identities.emplace(path, path_identity(path.c_str())).first;
    return known->second;
}

// The identity of the file at path, with a node for it; empty when no file can be there.
static std::string add_node(ModChildFiles *files, const std::string &path)
{
    std::string key = identity(files, path);
    if (key.empty()) return key;
    auto at = files->nodes.find(key);
    if (at == files->nodes.end()) {
        ModChildNode node;
        node.open_path = path_resolve(path.c_str());
        node.models = 0;
        node.height = 0;
        node.read = 0;
        files->nodes.emplace(key, node);
    }
    return key;
}

// Reads the node's child lines once; a file that cannot be read names nothing. The last-error
// text is left as it was.
static void read_node(ModChildFiles *files, ModChildNode *node)
{
    if (node->read) return;
    node->read = 1;
    const char *last = err_last();
    std::string error = last ? last : "";
    int had_error = last != nullptr;
    NodeRead read;
    read.files = files;
    const char *folder = path_directory(node->open_path.c_str());
    read.folder = folder ? folder : "";
    reader_run_file(node->open_path.c_str(), "#", 1, gather_child, &read);
    node->children.swap(read.children);
    err_set(had_error ? error.c_str() : nullptr);
}

// Line callback of read_node (user value: the NodeRead): each child line's file, found in the
// folder of the file being read, is a child of its node.
static void gather_child(void *user)
{
    ModChildLine line;
    if (!reader_token_is("child", 0) || !mod_child_line(&line)) return;
    NodeRead *read = static_cast<NodeRead *>(user);
    std::string key = add_node(read->files, read->folder + line.name + ".mod");
    if (!key.empty()) read->children.push_back(key);
}

// Counts the models and levels a load of each file below start builds, every file once, each
// count held one past its limit; a file met again while its own tree is counted leads back to
// itself, which no load ends, and is over both. Walks with a stack of its own: a chain of files
// may be long.
static void count_tree(ModChildFiles *files, ModChildNode *start)
{
    if (start->models != 0) return;
    std::vector<CountStep> stack;
    start->models = -1;
    read_node(files, start);
    stack.push_back({start, 0, 1, 1});
    while (!stack.empty()) {
        CountStep &step = stack.back();
        if (step.next == step.node->children.size()) {
            step.node->models = step.models;
            step.node->height = step.height;
            stack.pop_back();
            continue;
        }
        ModChildNode *child = &files->nodes[step.node->children[step.next]];
        if (child->models == 0) {
            child->models = -1;
            read_node(files, child);
            stack.push_back({child, 0, 1, 1});
            continue;
        }
        int over = child->models < 0;
        int64_t models = static_cast<int64_t>(step.models) + (over ? MODELS_OVER : child->models);
        int32_t height = over ? HEIGHT_OVER : child->height + 1;
        step.models = models > MODELS_OVER ? MODELS_OVER : static_cast<int32_t>(models);
        if (height > HEIGHT_OVER) height = HEIGHT_OVER;
        if (height > step.height) step.height = height;
        step.next++;
    }
}

