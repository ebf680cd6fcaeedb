// Integers from outside JSON: a floating value outside the integer's range is refused
// with the library's own error instead of a cast that is undefined behaviour (found by
// fuzzing sprite-info records: an atlas hash written -1.9e56).
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <nlohmann/json.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/JsonInteger.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/Engine.h"

using nlohmann::json;

TEST(JsonInteger, FloatsOutOfRangeAreRefusedAndEverythingElseReadsAsBefore) {
    // One value read as two integer types. The refused flag speaks of the int32 read, and the
    // expected numbers are compared only in rows that are not refused.
    struct Case {
        const char* why;
        const char* value;
        bool refused;
        // Wide enough to hold both -1 and 0xffffffff, so neither expectation wraps.
        int64_t asInt32, asUint32;
    };
    const Case cases[] = {
        {"an integer", "7", false, 7, 7},
        {"a float in range truncates", "2.9", false, 2, 2},
        {"a negative integer narrows modulo 2^32", "-1", false, -1, 0xffffffff},
        {"a small negative float truncates to 0", "-0.5", false, 0, 0},
        {"a huge float", "1e300", true, 0, 0},
        {"a huge negative float", "-1.9e56", true, 0, 0},
        {"just past int32", "2147483648.0", true, 0, 2147483648},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Parsing from text lets the notation choose the kind: 7 becomes an integer, while
        // 2147483648.0 becomes a float although it is whole. Only floats are range checked.
        const json v = json::parse(c.value);
        if (c.refused) {
            EXPECT_THROW(engine::GetInteger<int32_t>(v), json::out_of_range);
        } else {
            EXPECT_EQ(engine::GetInteger<int32_t>(v), c.asInt32);
            EXPECT_EQ(engine::GetInteger<uint32_t>(v), c.asUint32);
        }
    }
    // The integer -1 wraps to 0xffffffff, but the float -1.0 is refused; -0.5 passes, as it
    // truncates to 0.
    EXPECT_THROW(engine::GetInteger<uint32_t>(json(-1.0)), json::out_of_range);
    EXPECT_THROW(engine::GetInteger<int>(json("7")), json::type_error) << "other kinds fail as get<T>() does";
    // A missing key gives the fallback and does not throw.
    EXPECT_EQ(engine::IntegerValue(json::object(), "n", 5), 5);
}

TEST(JsonInteger, AComponentReaderRefusesAHugeFloatWithALog) {
    engine::Engine eng;
    engine::LogCapture log;
    // The mask makes the Camera's reader throw. That ends the one component, not the build, and
    // the log names both the component and its object.
    engine::SceneObject* o =
        engine::InstantiateTree(std::string_view(R"({"name": "Cam", "components": [{"type": "Camera", "cullingMask": 1e300}]})"));
    ASSERT_NE(o, nullptr) << "the object is still built";
    EXPECT_TRUE(log.ContainsFragment("component 'Camera' on 'Cam' failed"));
}
