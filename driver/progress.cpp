/*
 * Draws the bootstrap's progress line on the console. The constructor decides once whether the
 * line is shown at all: only on a terminal and with resamples. `variable` sets the current
 * variable and redraws from zero. `resamples_done` turns the count into a percent of the whole run
 * and redraws only when that percent changes. `show` and `clear` share `percent_` and `width_`,
 * which record what is currently on the terminal.
 */
#include "driver/progress.hpp"

#include <string>

#include "records/channel.hpp"
#include "records/greek.hpp"
#include "records/platform.hpp"

namespace driver {

ProgressLine::ProgressLine(int variables, int resamples)
    : shown_on_terminal_(resamples > 0 && records::platform::output_is_terminal()),
      variables_(variables),
      resamples_(resamples) {}

void ProgressLine::variable(int ib) {
    ib_ = ib;
    resamples_done(0);
}

void ProgressLine::resamples_done(int done) {
    // A run with no variables would divide by zero below. A run with zero resamples never shows
    // the line.
    if (!shown_on_terminal_ || variables_ < 1) return;
    // The product is taken in long long so that it cannot overflow int. For example, 4 variables
    // of 1000 resamples give 4000; at variable 2 with 500 done, so_far is 1500 and the percent is
    // 100 × 1500 / 4000 = 37.
    const long long total = static_cast<long long>(variables_) * resamples_;
    const long long so_far = static_cast<long long>(ib_ - 1) * resamples_ + done;
    const int percent = static_cast<int>(100 * so_far / total);
    // Redrawing only on a change keeps console writes to at most about a hundred per variable.
    if (percent != percent_) show(percent);
}

void ProgressLine::show(int percent) {
    // Code page 737 bytes, one a character: the console shows them as the
    // other console lines.
    std::string line = "\r";
    line += greek::console<"ΔΙΑΣΤΗΜΑΤΑ ΕΜΠΙΣΤΟΣΥΝΗΣ: ΜΕΤΑΒΛΗΤΗ ">;
    line += std::to_string(ib_);
    line += greek::console<" ΑΠΟ ">;
    line += std::to_string(variables_);
    line += " (";
    line += std::to_string(percent);
    line += "%)";
    // The width excludes the leading carriage return.
    const int width = static_cast<int>(line.size()) - 1;
    // A shorter line, such as 99% falling back to 0% at the next variable, is padded with blanks
    // so no character of the previous line stays visible.
    if (width < width_) line.append(static_cast<std::size_t>(width_ - width), ' ');
    width_ = width;
    percent_ = percent;
    const records::Where where = records::Where::current();
    records::console_out().put(line, where);
    records::console_out().flush(where);
}

void ProgressLine::clear() {
    // When nothing is on the terminal there is nothing to erase.
    if (percent_ < 0) return;
    std::string line = "\r";
    line.append(static_cast<std::size_t>(width_), ' ');
    line += '\r';
    const records::Where where = records::Where::current();
    records::console_out().put(line, where);
    records::console_out().flush(where);
    // The reset makes the next `show` start on a bare line.
    percent_ = -1;
    width_ = 0;
}

}  // namespace driver
