// The answers typed at the prompts of the coverage factor and the confidence
// level, one console line each, as the dialogue takes them: a line holding
// nothing but blanks is passed over (the program keeps waiting), a number in
// range is the answer, and anything else is a mistake that the dialogue
// answers and asks again.
//
// The number is the line's first value, as free-form reading takes it (a
// sign, digits, a point, an exponent, a repeat count r*v; the rest of the
// line is not read), with two forms that a Greek user types besides:
//
// - a decimal comma between digits is the decimal mark: 1,96 is 1.96;
// - at the confidence prompt a percent sign may follow the level, with or
//   without blanks before it: 95% and 95 % are 95.
//
// A null answer (a lone comma or semicolon, a slash, r*), a text, a
// coverage factor that is not a finite number above 0 and a confidence level
// not strictly between 0 and 100 are mistakes.
#pragma once

#include <string_view>

namespace dialogue {

struct Answer {
    enum class Kind {
        blank,    // nothing typed: the program keeps waiting
        value,    // the answer
        mistake,  // a null answer, a text or a number out of range
    };
    Kind kind = Kind::blank;
    float value = 0;
};

// line is one typed line without its line feed (a carriage return in it is
// a blank), in the console's code page.
Answer coverage_factor(std::string_view line);
Answer confidence_level(std::string_view line);

}  // namespace dialogue
