#include "dialogue/dialogue.hpp"

#include <string_view>
#include <system_error>

#include "dialogue/answers.hpp"
#include "records/ending.hpp"
#include "records/greek.hpp"
#include "records/platform.hpp"
#include "records/records.hpp"

namespace dialogue {

namespace {

namespace fs = std::filesystem;
using records::console_in;
using records::console_out;
using records::write_line;

constexpr std::string_view data_file_prompt = greek::console<"ΔΩΣΤΕ ΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">;
constexpr std::string_view coverage_prompt = greek::console<"ΔΩΣΤΕ ΤΟΝ ΣΥΝΤΕΛΕΣΤΗ ΚΑΛΥΨΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">;
constexpr std::string_view confidence_prompt = greek::console<"ΔΩΣΤΕ ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">;

// The characters of the name field: a longer name is cut to them.
constexpr std::size_t name_field = 40;

// Reads the next console line whole, without its line feed; the end of the
// console input ends the run.
void read_line(std::string& line, const records::Where& where = records::Where::current()) {
    records::Channel& in = console_in();
    if (in.peek(where) == records::Channel::end_of_data)
        records::fail(where, records::Action::reading, &in, "End of file");
    line.clear();
    in.take_until([](int b) { return b == '\n'; }, line, where);
    in.get(where);
}

// Why a name typed at the first question names no data file; empty when it
// names one.
std::string refusal_of_name(std::string_view typed, const fs::path& file) {
    std::error_code error;
    const fs::file_type type =
        typed.find('\0') != std::string_view::npos ? fs::file_type::not_found : fs::status(file, error).type();
    std::string line;
    if (type == fs::file_type::not_found) {
        line = greek::console<"ΤΟ ΑΡΧΕΙΟ ">;
        line += typed;
        line += greek::console<" ΔΕΝ ΥΠΑΡΧΕΙ: ΓΡΑΨΤΕ ΤΟ ΟΝΟΜΑ ΜΕ ΤΗΝ ΚΑΤΑΛΗΞΗ ΤΟΥ (Π.Χ. example.csv)">;
    } else if (type == fs::file_type::directory) {
        line = greek::console<"ΤΟ ">;
        line += typed;
        line += greek::console<" ΕΙΝΑΙ ΦΑΚΕΛΟΣ, ΟΧΙ ΑΡΧΕΙΟ: ΓΡΑΨΤΕ ΤΟ ΟΝΟΜΑ ΕΝΟΣ ΑΡΧΕΙΟΥ ΔΕΔΟΜΕΝΩΝ">;
    }
    return line;
}

// Asks a number until a line gives one that can be used.
float ask_number(std::string_view prompt, std::string_view expected, Answer (*read)(std::string_view)) {
    write_line(console_out(), prompt);
    std::string line;
    for (;;) {
        read_line(line);
        const Answer answer = read(line);
        if (answer.kind == Answer::Kind::value) return answer.value;
        if (answer.kind == Answer::Kind::mistake) {
            write_line(console_out(), expected);
            write_line(console_out(), prompt);
        }
    }
}

}  // namespace

Answers ask() {
    Answers answers;
    write_line(console_out(), data_file_prompt);
    // Each answer to the first question is one console line, numbered from
    // the first: a terminal keeps the lines as typed.
    for (int line = 0;; ++line) {
        char afile[name_field];
        records::read_text(console_in(), afile);
        const std::string_view typed = records::without_trailing_blanks(std::string_view(afile, sizeof afile));
        if (typed.empty()) continue;
        const fs::path file = records::platform::typed_name(typed, line);
        const std::string refusal = refusal_of_name(typed, file);
        if (refusal.empty()) {
            answers.name = typed;
            answers.file = file;
            break;
        }
        write_line(console_out(), refusal);
        write_line(console_out(), data_file_prompt);
    }
    answers.cf = ask_number(coverage_prompt,
                            greek::console<"Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΡΙΘΜΟΣ ΜΕΓΑΛΥΤΕΡΟΣ ΑΠΟ 0 (Π.Χ. 2 Ή 1,96)">,
                            coverage_factor);
    answers.cl = ask_number(confidence_prompt,
                            greek::console<"ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΡΙΘΜΟΣ ΑΝΑΜΕΣΑ ΣΤΟ 0 ΚΑΙ ΤΟ 100 (Π.Χ. 95)">,
                            confidence_level);
    return answers;
}

}  // namespace dialogue
