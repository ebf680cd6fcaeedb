/*
 * Runs a table of strings through TryParseInt32 and checks both the returned flag and the number
 * written. A row passes only as one optional sign directly followed by decimal digits, with ASCII
 * whitespace around the whole.
 */
#include "foundation/text/IntParse.h"

#include <gtest/gtest.h>

#include <string>

using BX::Text::IntParse;

TEST(IntParse, Table) {
    const struct {
        // A std::string, because the last row holds an embedded NUL that a C string would lose,
        // leaving a plain "5".
        std::string text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-42", true, -42},
        {"+7", true, 7},
        {"007", true, 7},
        {"  12\t", true, 12},
        {"\r\n\v\f 9 \n", true, 9},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"--1", false, 0},
        {"- 1", false, 0},
        {"1 2", false, 0},
        {"12a", false, 0},
        {"0x10", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
        {"\xD9\xA3", false, 0},        // Arabic-Indic digit three
        {"\xC2\xA0" "5", false, 0},    // no-break space is not accepted
        {std::string("5\0", 2), false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 123, so a refused text must actually write 0.
        int32_t value = 123;
        EXPECT_EQ(IntParse::TryParseInt32(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}
