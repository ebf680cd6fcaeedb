/*
 * Checks the static table of layer numbers and names, where a failed lookup gives -1 or an empty
 * name; the test resets it first and last so that no project name carries over.
 */
#include "platform/engine/Layers.h"

#include <gtest/gtest.h>

using engine::LayerMask;

TEST(LayersTest, BuiltInAndProjectNames) {
    LayerMask::ResetLayerNames();
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Hide"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_TRUE(LayerMask::SetLayerName(8, "Hide"));
    EXPECT_EQ(LayerMask::NameToLayer("Hide"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("hide"), -1) << "names are exact";
    EXPECT_EQ(LayerMask::LayerToName(8), "Hide");
    EXPECT_FALSE(LayerMask::SetLayerName(5, "Mine")) << "built-in layers keep their names";
    // Past the end of the table, so it is refused and not added.
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Out"));
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    LayerMask::ResetLayerNames();
    EXPECT_EQ(LayerMask::NameToLayer("Hide"), -1);
}
