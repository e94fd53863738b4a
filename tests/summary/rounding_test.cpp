// The page's one rounding rule: significant digits but never fewer than the
// integer part, half away from zero on the exact value of the float, a
// decimal comma; the typed settings as the shortest decimal that reads back.
#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <sstream>
#include <string>

#include "records/scratch_dir.hpp"
#include "summary/rounding.hpp"

namespace {

using summary::page_number;

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

TEST(PageNumbers, SignificantDigitsHalfAwayFromZeroWithADecimalComma) {
    struct Case {
        float v;
        int digits;
        const char* shown;
    };
    const Case cases[] = {
        {14.25f, 3, "14,3"},        // a tie, away from zero (ties to even would give 14,2)
        {-14.25f, 3, "-14,3"},
        {0.0703125f, 3, "0,0703"},
        {999.5f, 3, "1000"},        // the carry makes a fourth integer digit
        {99.95f, 3, "99,9"},        // the float lies below 99.95
        {1e-5f, 3, "0,0000100"},    // 9.99999974...e-6 carried to 1,00e-5
        {0.0f, 3, "0"},
        {-0.0f, 3, "0"},
        {12345.6f, 3, "12346"},     // never fewer digits than the integer part
        {12345.6f, 4, "12346"},
        {2.0f, 3, "2,00"},
        {0.5f, 3, "0,500"},
        {32.134766f, 4, "32,13"},
        {1234.5f, 4, "1235"},
        {-1234.5f, 4, "-1235"},
        {std::numeric_limits<float>::max(), 3, "340282346638528859811704183484516925440"},
        {std::numeric_limits<float>::denorm_min(), 3,
         "0,00000000000000000000000000000000000000000000140"},
        {nan_value, 3, "—"},
        {infinity, 3, "∞"},
        {-infinity, 4, "-∞"},
        // The example data's robust eu%.
        {7.072053f, 3, "7,07"},
        {14.206841f, 3, "14,2"},
        {23.330498f, 3, "23,3"},
    };
    for (const Case& c : cases) EXPECT_EQ(page_number(c.v, c.digits), c.shown) << c.shown;
}

TEST(PageNumbers, SettingsAsTheShortestDecimalThatReadsBack) {
    struct Case {
        float v;
        const char* shown;
    };
    const Case cases[] = {
        {2.0f, "2"}, {1.96f, "1,96"}, {95.0f, "95"}, {99.9f, "99,9"}, {0.1f, "0,1"},
        {1e-5f, "0,00001"}, {3e38f, "300000000000000000000000000000000000000"}, {-2.5f, "-2,5"},
        {0.0f, "0"}, {nan_value, "—"},
    };
    for (const Case& c : cases) EXPECT_EQ(page_number(c.v, summary::shortest), c.shown) << c.shown;
}

// The table that the page script's pageNumber is held to as well: the cases
// above and random floats of every magnitude, with texts computed by exact
// decimal arithmetic apart from the program (make_page_numbers.py).
TEST(PageNumbers, AgreeWithTheTableOfExactDecimals) {
    std::istringstream table(testing_support::slurp(std::string(FIXTURE_DIR) + "/page_numbers.txt"));
    int lines = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        float v = 0;
        const std::string written = line.substr(0, tab1);
        std::from_chars(written.data(), written.data() + written.size(), v);
        const int digits = std::stoi(line.substr(tab1 + 1, tab2 - tab1 - 1));
        EXPECT_EQ(page_number(v, digits), line.substr(tab2 + 1)) << line;
        ++lines;
    }
    EXPECT_GT(lines, 2000);
}

// A typed target: the shortest decimal that reads back as the double,
// written out whole with a decimal comma, however large or small.
TEST(TypedDecimal, TheShortestDecimalWrittenOut) {
    const struct {
        double v;
        std::string text;
    } cases[] = {{16, "16"},          {12.5, "12,5"},      {0.1, "0,1"},          {16.000000001, "16,000000001"},
                 {1e-7, "0,0000001"}, {1.5e-7, "0,00000015"}, {1e21, "1000000000000000000000"},
                 {120, "120"},        {-2.25, "-2,25"},    {5e-324, "0," + std::string(323, '0') + "5"}};
    for (const auto& c : cases) EXPECT_EQ(summary::typed_decimal(c.v), c.text) << c.v;
    EXPECT_EQ(summary::typed_decimal(1.7976931348623157e308).size(), 309u);
}

}  // namespace
