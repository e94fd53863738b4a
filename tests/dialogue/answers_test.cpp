/*
 * Checks the two readers of the dialogue's typed answers by feeding each one line and comparing
 * the Answer it returns. Each test lists its lines in a table of Case rows and hands the table,
 * with the reader, to expect_answers. That loop traces each line and checks the kind, and the
 * float only where a value is due.
 */
#include "dialogue/answers.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "records/greek.hpp"

namespace {

using dialogue::Answer;
using Kind = Answer::Kind;

// value is compared only for Kind::value rows, so blank and mistake rows leave it at 0.
struct Case {
    std::string line;
    Kind kind;
    float value = 0;
};

// Both readers share this plain function-pointer signature, so one loop serves both tables.
void expect_answers(std::span<const Case> cases, Answer (*read)(std::string_view)) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Answer answer = read(c.line);
        EXPECT_EQ(answer.kind, c.kind);
        if (c.kind == Kind::value) {
            EXPECT_EQ(answer.value, c.value);
        }
    }
}

TEST(Answers, CoverageFactor) {
    // "2 97", "3*2.5" and "1,9,6" show which single number is taken from a line holding more than
    // one.
    const Case cases[] = {
        // The free-form value that the prompt always took.
        {"2", Kind::value, 2.0f},
        {"  1.96  ", Kind::value, 1.96f},
        {"2 97", Kind::value, 2.0f},
        {"1.5D0\r", Kind::value, 1.5f},
        {"2+0", Kind::value, 2.0f},
        {"3*2.5", Kind::value, 2.5f},
        // The decimal comma between digits.
        {"1,96", Kind::value, 1.96f},
        {"-1,96", Kind::mistake},
        {"+2,5e1", Kind::value, 25.0f},
        {"2,", Kind::value, 2.0f},
        {"2,,5", Kind::value, 2.0f},
        {"1,9,6", Kind::value, 1.9f},
        {"3*1,5", Kind::value, 1.5f},
        // Nothing typed: the program keeps waiting.
        {"", Kind::blank},
        {" \t\r", Kind::blank},
        // Null answers.
        {",", Kind::mistake},
        {" ;", Kind::mistake},
        {"/", Kind::mistake},
        {"2*", Kind::mistake},
        // Texts.
        {"two", Kind::mistake},
        {std::string(greek::console<"δύο">), Kind::mistake},
        {"2a", Kind::mistake},
        {".", Kind::mistake},
        {"0*2", Kind::mistake},
        {"2%", Kind::mistake},
        // Out of range.
        {"0", Kind::mistake},
        {"-0", Kind::mistake},
        {"-1", Kind::mistake},
        {"inf", Kind::mistake},
        {"1e39", Kind::mistake},
        {"nan", Kind::mistake},
        {"1e-45", Kind::value, 1e-45f},
    };
    expect_answers(cases, dialogue::coverage_factor);
}

TEST(Answers, ConfidenceLevel) {
    // Trailing percent signs are accepted and a leading one refused; 0 and 100 themselves are
    // refused.
    const Case cases[] = {
        {"95", Kind::value, 95.0f},
        {"97.5", Kind::value, 97.5f},
        {"99,9", Kind::value, 99.9f},
        {"95%", Kind::value, 95.0f},
        {"95 %", Kind::value, 95.0f},
        {" 99,5 % ", Kind::value, 99.5f},
        {"95%%", Kind::value, 95.0f},
        {"%", Kind::mistake},
        {"% 95", Kind::mistake},
        {"", Kind::blank},
        {",", Kind::mistake},
        {"ninety-five", Kind::mistake},
        {"0", Kind::mistake},
        {"100", Kind::mistake},
        {"120", Kind::mistake},
        {"-1", Kind::mistake},
        {"99.999", Kind::value, 99.999f},
        {"1e-30", Kind::value, 1e-30f},
    };
    expect_answers(cases, dialogue::confidence_level);
}

}  // namespace
