#include "formats/mod_child.h"

#include "formats/mod_loader.h"
#include "foundation/last_error.h"
#include "model/model.h"
#include "model/model_build.h"
#include "tests/unit/last_error_text.h"
#include "tests/unit/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char *const kTriangle =
    "points\n1 0 0 0\n2 10 0 0\n3 0 10 0\nlayer skin 127 127 127 doublesided\ntriangles\n0 1 2 3\n";

// The message of attaching a child named name (with tree, the model attached, or null) to
// model in memory: empty when it may join.
std::string attach_message(Model *model, const char *name, Model *tree)
{
    ModChildFile file;
    err_set(nullptr);
    return mod_child_find_for_attach(&model, 1, tree, nullptr, name, &file) ? "" : last_error();
}

// A folder holding top.mod, alias.mod a link to it, here a link to the folder itself, and
// files whose child lines reach top.mod only through those links or "./" spellings.
struct LinkedFiles {
    WorkDir w;
    LinkedFiles()
    {
        std::ofstream(w.path + "top.mod") << kTriangle;
        std::ofstream(w.path + "plain.mod") << kTriangle;
        std::ofstream(w.path + "via.mod") << "child alias 0 0 0 1 1 1 0 0 0\n";
        std::filesystem::create_directory(w.path + "sub");
        std::ofstream(w.path + "sub/deep.mod") << "child ../here/alias 0 0 0 1 1 1 0 0 0\n";
        std::filesystem::create_symlink("top.mod", w.path + "alias.mod");
        std::filesystem::create_symlink(".", w.path + "here");
    }
};

}  // namespace

// A child whose file is the model's own by its real path leads back to it, however it is
// spelt: through a link to the file or to a folder, "./" or ".//", or a file below naming one.
TEST(ModChild, AttachKnowsFilesByTheirRealPath)
{
    LinkedFiles f;
    Model *top = model_create("top.mod", nullptr);
    Model *kid = model_create("kid.mod", top);
    ASSERT_NE(nullptr, model_add_child(top, kid, "kid", 0, 0, 0, 1, 1, 1, "0", "0", "0"));
    const char *const loops[] = {"alias", "./alias", ".//alias", "here/alias", "here/./top", "via",
                                 "sub/deep"};
    for (const char *name : loops) {
        std::string message = std::string("Child model would contain its parent: ") + name + ".mod";
        EXPECT_EQ(message, attach_message(top, name, nullptr)) << name;
        EXPECT_EQ(message, attach_message(kid, name, nullptr)) << "below: " << name;
    }
    EXPECT_EQ("", attach_message(top, "plain", nullptr));
    EXPECT_EQ("", attach_message(top, "here/plain", nullptr));

    // A model opened from the link, attached with its tree: the link's file is the parent's.
    Model *linked = model_create("alias.mod", nullptr);
    EXPECT_EQ("Child model would contain its parent: alias.mod", attach_message(top, "alias", linked));
    Model *plain = model_create("plain.mod", nullptr);
    ASSERT_NE(nullptr, model_add_child(plain, nullptr, "here/alias", 0, 0, 0, 1, 1, 1, "0", "0", "0"));
    EXPECT_EQ("Child model would contain its parent: plain.mod", attach_message(top, "plain", plain));
    model_free(plain);
    model_free(linked);
    model_free(top);
}

// The loader refuses a child whose file is, by its real path, a file being read, at once and
// naming the child line's own path, however the line spells it.
TEST(ModChild, LoaderRefusesALinkedFileAtOnce)
{
    LinkedFiles f;
    const std::string dir = f.w.path;
    struct Case {
        const char *file;
        const char *child;
        const char *message_path;
    };
    std::filesystem::create_symlink("a.mod", dir + "link_a.mod");
    const Case cases[] = {
        {"a.mod", "link_a", "link_a.mod"},
        {"b.mod", "sub/../b", "sub/../b.mod"},
        {"c.mod", "here/c", "here/c.mod"},
        {"d.mod", "./d", "./d.mod"},
    };
    for (const Case &c : cases) {
        std::string path = dir + c.file;
        std::ofstream(path) << kTriangle << "child " << c.child << " 0 0 0 1 1 1 0 0 0\n";
        EXPECT_EQ(nullptr, mod_load(path.c_str())) << c.file;
        EXPECT_EQ("Child models nested too deeply: " + dir + c.message_path, last_error()) << c.file;
    }
    // A file named twice below is no loop.
    std::ofstream(dir + "twice.mod") << std::string(kTriangle) << "child plain 0 0 0 1 1 1 0 0 0\n"
                                     << "child here/plain 0 0 0 1 1 1 0 0 0\n";
    Model *twice = mod_load((dir + "twice.mod").c_str());
    EXPECT_NE(nullptr, twice) << last_error();
    model_free(twice);
}

// An attach asks the file system about each file once, however many child links of the tree
// name it: 20,000 links to a file that is not there, in a folder of 2,000 entries that each
// search without regard to case would read again, are checked at once.
TEST(ModChild, AttachAsksAboutEachFileOnce)
{
    WorkDir w;
    for (int i = 0; i < 2000; i++) std::ofstream(w.path + "junk" + std::to_string(i) + ".txt") << "";
    Model *top = model_create("top.mod", nullptr);
    Model *tree = model_create("wide.mod", nullptr);
    for (int i = 0; i < 20000; i++)
        ASSERT_NE(nullptr, model_add_child(tree, nullptr, "leaf", 0, 0, 0, 1, 1, 1, "0", "0", "0"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("", attach_message(top, "wide", tree));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0);
    model_free(tree);
    model_free(top);
}

// A tree in memory is held to the levels a read of its saved file allows: below a model at
// the top, a tree of 32 levels joins and one of 33 is refused, naming the child's file; below
// a model one level down, 31 and 32.
TEST(ModChild, AttachKeepsTreesInMemoryWithinTheLevels)
{
    WorkDir w;
    Model *top = model_create("top.mod", nullptr);
    Model *below = model_create("below.mod", top);
    ASSERT_NE(nullptr, model_add_child(top, below, "below", 0, 0, 0, 1, 1, 1, "0", "0", "0"));
    struct Case {
        Model *model;
        int levels;
        const char *message;
    } cases[] = {
        {top, 32, ""},
        {top, 33, "Child models nested too deeply: chain.mod"},
        {below, 31, ""},
        {below, 32, "Child models nested too deeply: chain.mod"},
    };
    for (const Case &c : cases) {
        Model *chain = model_create("chain.mod", nullptr);
        Model *end = chain;
        for (int level = 1; level < c.levels; level++) {
            Model *next = model_create("link.mod", end);
            ASSERT_NE(nullptr, model_add_child(end, next, "link", 0, 0, 0, 1, 1, 1, "0", "0", "0"));
            end = next;
        }
        EXPECT_EQ(c.message, attach_message(c.model, "chain", chain)) << c.model->name << " " << c.levels;
        model_free(chain);
    }
    model_free(top);
}
