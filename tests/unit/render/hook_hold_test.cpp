// Hooks held while the viewer closes or clears: what a status hook makes during a
// reset is kept whole, and held texts reach their hooks in order at the last release.
#include "model/model.h"
#include "viewer/loaded_models.h"
#include "viewer/viewer.h"
#include "tests/unit/render/viewer_teardown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Viewer *g_hold_viewer = nullptr;
// Status text at whose first line the hook makes a model; empty when disarmed.
std::string g_make_at;
int32_t g_made_id = 0;
std::vector<std::string> g_hold_status;
std::vector<std::string> g_hold_messages;

int ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Records the line; once armed, makes the model "ghost" as a status procedure could.
void making_status(const char *text)
{
    g_hold_status.push_back(text);
    if (g_make_at.empty() || !ends_with(text, g_make_at)) return;
    g_make_at.clear();
    g_made_id = viewer_add_model(g_hold_viewer, model_create("ghost", nullptr));
}

void keep_message(const char *text) { g_hold_messages.push_back(text); }

} // namespace

TEST(HookHold, ResetKeepsWhatAStatusHookMakes)
{
    for (const char *at : {"Closing currently open Model file", "Ready"}) {
        Viewer viewer;
        viewer_init(&viewer);
        g_hold_viewer = &viewer;
        viewer_set_status_hook(&viewer, making_status);
        ASSERT_GT(viewer_add_model(&viewer, model_create("old", nullptr)), 0);
        g_made_id = 0;
        g_make_at = at;
        viewer_reset(&viewer, 0);
        EXPECT_GT(g_made_id, 0) << at;
        EXPECT_EQ(viewer_model_count(&viewer), 1) << at;
        EXPECT_EQ(viewer_find_model_key(&viewer, "ghost"), g_made_id) << at;
        EXPECT_EQ(viewer_find_model_key(&viewer, "old"), 0) << at;
        ModelXform *xform = rcache_find_model_xform(&viewer, g_made_id);
        ASSERT_NE(xform, nullptr) << at;
        EXPECT_STREQ(xform->model->name, "ghost") << at;
        g_make_at.clear();
        viewer_teardown(&viewer);
        g_hold_viewer = nullptr;
    }
}

TEST(HookHold, TextsWaitForTheLastReleaseAndKeepTheirOrder)
{
    Viewer viewer;
    viewer_init(&viewer);
    g_hold_viewer = &viewer;
    g_make_at.clear();
    g_hold_status.clear();
    g_hold_messages.clear();
    viewer_set_status_hook(&viewer, making_status);
    viewer_set_message_hook(&viewer, keep_message);
    viewer_hold_hooks(&viewer);
    viewer_hold_hooks(&viewer);
    viewer_status(&viewer, "first");
    viewer_message(&viewer, "note");
    viewer_status(&viewer, "last");
    // The last message is known at once; the hooks hear nothing yet.
    EXPECT_STREQ(viewer_last_message(&viewer), "note");
    viewer_release_hooks(&viewer);
    EXPECT_TRUE(g_hold_status.empty());
    EXPECT_TRUE(g_hold_messages.empty());
    viewer_release_hooks(&viewer);
    ASSERT_EQ(g_hold_status.size(), 3u);
    EXPECT_TRUE(ends_with(g_hold_status[0], ", first"));
    EXPECT_EQ(g_hold_status[1], "note");
    EXPECT_TRUE(ends_with(g_hold_status[2], ", last"));
    EXPECT_EQ(g_hold_messages, std::vector<std::string>{"note"});
    // A release without a hold sends nothing and changes nothing.
    viewer_release_hooks(&viewer);
    viewer_status(&viewer, "after");
    EXPECT_EQ(g_hold_status.size(), 4u);
    viewer_teardown(&viewer);
    g_hold_viewer = nullptr;
}
