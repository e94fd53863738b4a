// What a value of a semicolon file is, as its points and comma make it.
#include "intake/thousands.hpp"

#include <gtest/gtest.h>

namespace {

using intake::thousands::Kind;

// Worked: "1.234,5" is grouped because three digits follow the point and a comma follows. "1.23,4"
// is bad grouping because only two digits follow the point. "1.012" could be either, so it is
// ambiguous, while "1.2345", with four digits after the point, is read as a decimal point.
TEST(Thousands, KindOfAValue) {
    const struct {
        const char* value;
        Kind kind;
    } cases[] = {
        {"12", Kind::other},           {"n.d.", Kind::other},          {"<0,5", Kind::other},
        {"#N/A", Kind::other},         {"1,2,3", Kind::other},         {"1.5E", Kind::other},
        {"-inf", Kind::other},         {"2*", Kind::other},            {",", Kind::other},
        {"12,5", Kind::decimal_comma}, {",5", Kind::decimal_comma},    {"-1,5E+3", Kind::decimal_comma},
        {"3*0,5", Kind::decimal_comma},
        {"1.234,5", Kind::grouped},    {"-12.345.678,25", Kind::grouped}, {"12.345.678", Kind::grouped},
        {"1.000.000", Kind::grouped},  {"123.456,", Kind::grouped},    {"1.234,5e2", Kind::grouped},
        {"1.23,4", Kind::bad_grouping},    {"0.123,5", Kind::bad_grouping}, {"1234.567,8", Kind::bad_grouping},
        {"1,5.0", Kind::bad_grouping},     {"12.34.5", Kind::bad_grouping}, {".123.456", Kind::bad_grouping},
        {"1..234", Kind::bad_grouping},    {"1.234.", Kind::bad_grouping},
        {"1.012", Kind::ambiguous},    {"-123.456", Kind::ambiguous},  {"+99.999", Kind::ambiguous},
        {"12.5", Kind::decimal_point}, {"0.125", Kind::decimal_point}, {"1.2345", Kind::decimal_point},
        {"1234.567", Kind::decimal_point}, {"1.012E3", Kind::decimal_point}, {"1.012+3", Kind::decimal_point},
        {".5", Kind::decimal_point},   {"5.", Kind::decimal_point},
    };
    // The value is streamed into the failure message, so a mismatch names the text that was
    // classified.
    for (const auto& c : cases) EXPECT_EQ(intake::thousands::kind_of(c.value), c.kind) << c.value;
}

}  // namespace
