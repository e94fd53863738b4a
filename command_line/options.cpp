/*
 * Reads the program's arguments into Options from a table of option entries: each entry's Takes
 * kind chooses how take() reads its value, and its member pointers tell where the value goes.
 * Reader walks the arguments in order, sharing its position next_ with take(), so an option can
 * use up the argument after it; the first refusal stops the walk. Numbers pass through
 * number_text, which accepts a decimal point or comma, before conversion. fitness_arguments writes
 * targets and costs back as arguments that parse reads again, and the console texts are code page
 * 737 bytes.
 */
#include "command_line/options.hpp"

#include <charconv>
#include <cmath>

#include "intake/site_rows.hpp"
#include "records/greek.hpp"
#include "records/numbers.hpp"
#include "records/platform.hpp"

#ifndef TALVERO4A_GR_VERSION
// The text version_line appends when the build does not define the macro.
#define TALVERO4A_GR_VERSION "unknown"
#endif

namespace command_line {

namespace {

// NaN fails k > 0, so zero, negatives, NaN and infinity are all refused.
bool positive(float k) { return k > 0 && std::isfinite(k); }
// Both ends are open: 0 and 100 are refused, 99.9 is accepted.
bool percentage(float p) { return p > 0 && p < 100; }

// The most resamples a run takes: far more than the intervals need, and
// about a hundred times the time of the default.
constexpr int max_resamples = 100000;

// Every option: its letter (-k) and name (--coverage), and what it takes.
// A number option names the value it sets, the test of the value, and the
// message that refuses any other; a count option the value it sets, its
// least and its most, and the message.
struct Option {
    // nothing sets flag; number uses number, accepts and refusal; path uses path; count uses
    // count, least, most and refusal; target and costs go to their own methods and use only
    // refusal.
    enum class Takes { nothing, number, path, count, target, costs };
    // option_lettered skips a 0 letter, so a name-only entry is never matched by a short option.
    char32_t letter;  // 0: a name only
    std::u32string_view name;
    Takes takes;
    // Each entry sets the pointers its kind uses; take() dereferences only those.
    bool Options::*flag = nullptr;
    float Options::*number = nullptr;
    bool (*accepts)(float) = nullptr;
    std::string_view refusal{};
    std::filesystem::path Options::*path = nullptr;
    int Options::*count = nullptr;  // a whole number from least to most
    int least = 0, most = 0;
};

using Takes = Option::Takes;

// The count messages state their ranges as literal text apart from least and most, so a change to
// one means a change to the other.
const Option options[] = {
    {U'k', U"coverage", Takes::number, nullptr, &Options::coverage, positive,
     greek::console<"Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟΣ: ">},
    {U'p', U"confidence", Takes::number, nullptr, &Options::confidence, percentage,
     greek::console<"ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΝΑΜΕΣΑ ΣΤΟ 0 ΚΑΙ ΤΟ 100: ">},
    {0, U"resamples", Takes::count, nullptr, nullptr, nullptr,
     greek::console<"ΟΙ ΕΠΑΝΑΔΕΙΓΜΑΤΟΛΗΨΙΕΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 0 ΕΩΣ 100000: ">, nullptr,
     &Options::resamples, 0, max_resamples},
    {0, U"samples", Takes::count, nullptr, nullptr, nullptr,
     greek::console<"ΤΑ ΔΕΙΓΜΑΤΑ ΑΝΑ ΘΕΣΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 10: ">, nullptr,
     &Options::samples, intake::min_samples, intake::max_samples},
    {0, U"analyses", Takes::count, nullptr, nullptr, nullptr,
     greek::console<"ΟΙ ΑΝΑΛΥΣΕΙΣ ΑΝΑ ΔΕΙΓΜΑ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΑΚΕΡΑΙΟΣ ΑΠΟ 2 ΕΩΣ 5: ">, nullptr,
     &Options::analyses, intake::min_analyses, intake::max_analyses},
    {0, U"target", Takes::target, nullptr, nullptr, nullptr,
     greek::console<"Ο ΣΤΟΧΟΣ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΘΕΤΙΚΟ ΠΟΣΟΣΤΟ (Π.Χ. 16 Ή Cu=12,5): ">},
    {0, U"costs", Takes::costs, nullptr, nullptr, nullptr,
     greek::console<"ΤΑ ΚΟΣΤΗ ΠΡΕΠΕΙ ΝΑ ΕΙΝΑΙ ΔΥΟ ΘΕΤΙΚΟΙ ΑΡΙΘΜΟΙ, ΔΕΙΓΜΑ:ΑΝΑΛΥΣΗ (Π.Χ. 100:25): ">},
    {U'o', U"output", Takes::path, nullptr, nullptr, nullptr, {}, &Options::output},
    {U'h', U"help", Takes::nothing, &Options::help},
    {0, U"version", Takes::nothing, &Options::version},
};

// Exact, case-sensitive match with no abbreviations: --cov is unknown. An empty name, as in --=5,
// matches nothing.
const Option* option_named(std::u32string_view name) {
    for (const Option& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

// The letter-0 test keeps a stray 0 from matching a name-only entry.
const Option* option_lettered(char32_t letter) {
    for (const Option& option : options)
        if (option.letter != 0 && option.letter == letter) return &option;
    return nullptr;
}

// ASCII digits only; other Unicode digits fail every number and count.
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Takes the arguments one by one; the first refusal ends the reading.
class Reader {
public:
    // The span is kept, not copied, so the arguments must outlive the Reader; parse uses it within
    // one expression.
    explicit Reader(std::span<const std::filesystem::path> arguments) : arguments_(arguments) {}

    // next_ advances here and also in take() when an option uses the following argument, which the
    // loop then skips.
    Parsed run() {
        bool options_end = false;
        for (next_ = 0; next_ < arguments_.size() && parsed_.refusal.empty();) {
            const std::filesystem::path& argument = arguments_[next_++];
            const std::u32string text = records::platform::characters(argument);
            // A lone "-" is shorter than two characters and so is a data file; after "--", even
            // "-k" is a data file.
            if (options_end || text.size() < 2 || text[0] != U'-') {
                parsed_.options.data_files.push_back(argument);
            } else if (text == U"--") {
                options_end = true;
            } else if (text[1] == U'-') {
                long_option(text);
            } else {
                short_option(text);
            }
        }
        const Options& o = parsed_.options;
        // Runs only when nothing was refused, so an earlier refusal's message is kept.
        if (parsed_.refusal.empty() && o.data_files.empty() && !o.help && !o.version)
            parsed_.refusal = greek::console<"ΔΕΝ ΔΟΘΗΚΕ ΑΡΧΕΙΟ ΔΕΔΟΜΕΝΩΝ">;
        // Options set before a refusal stay in the result.
        return parsed_;
    }

private:
    // --name, --name VALUE or --name=VALUE.
    void long_option(std::u32string_view text) {
        // The first '=' ends the name, so a value may hold '=': --target=Cu=12,5 gives the name
        // "target" and the value "Cu=12,5", which target() splits at its last '='.
        const std::size_t equals = text.find(U'=');
        // The name starts at index 2, so its length is equals - 2.
        const Option* option = option_named(text.substr(2, equals == text.npos ? text.npos : equals - 2));
        // A flag given a value, as in --help=x, is refused as unknown.
        if (option == nullptr || (option->takes == Takes::nothing && equals != text.npos)) {
            refuse(greek::console<"ΑΓΝΩΣΤΗ ΕΠΙΛΟΓΗ: ">, text);
            return;
        }
        // attached_ holds the value view so take() gets a pointer that outlives this expression;
        // the view points into run()'s text, which lives through the call.
        if (equals == text.npos)
            take(*option, text, nullptr);
        else
            take(*option, text.substr(0, equals), &(attached_ = text.substr(equals + 1)));
    }

    // -x, -x VALUE or -xVALUE.
    void short_option(std::u32string_view text) {
        // No bundling: "-hx" is refused, and "-k1,96" is letter k with value "1,96".
        const Option* option = option_lettered(text[1]);
        if (option == nullptr || (option->takes == Takes::nothing && text.size() > 2)) {
            refuse(greek::console<"ΑΓΝΩΣΤΗ ΕΠΙΛΟΓΗ: ">, text);
            return;
        }
        // written is the two characters of the option, such as "-k", for messages.
        take(*option, text.substr(0, 2), text.size() > 2 ? &(attached_ = text.substr(2)) : nullptr);
    }

    // The option as written, and its value: attached to it, or else the
    // next argument.
    void take(const Option& option, std::u32string_view written, const std::u32string_view* attached) {
        // Repeating a flag only sets it again.
        if (option.takes == Takes::nothing) {
            parsed_.options.*option.flag = true;
            return;
        }
        std::filesystem::path value;
        // The next argument is taken whatever it looks like: "-k -p" reads "-p" as k's value and
        // refuses it as no number; with no argument left, value stays empty and is refused below.
        if (attached == nullptr && next_ < arguments_.size()) value = arguments_[next_++];
        const std::u32string text = attached != nullptr ? std::u32string(*attached) : records::platform::characters(value);
        // An attached value is turned back into a path for path options.
        if (attached != nullptr) value = text;
        // Both --output= and a value-taking option last on the line end here.
        if (text.empty()) {
            refuse(greek::console<"ΛΕΙΠΕΙ Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ ">, written);
            return;
        }
        // The path is stored as given, unchecked.
        if (option.takes == Takes::path) {
            parsed_.options.*option.path = value;
            return;
        }
        if (option.takes == Takes::target) {
            target(option, text);
            return;
        }
        if (option.takes == Takes::costs) {
            costs(option, text);
            return;
        }
        if (option.takes == Takes::count) {
            // Sign, point and any other non-digit refuse the count, so "+5" is refused; leading
            // zeros pass, so "007" is 7.
            long long count = 0;
            bool digits = true;
            for (const char32_t c : text) {
                digits = digits && is_digit(c);
                // Growth stops once count exceeds most, so a long digit string cannot overflow:
                // with most 100000, "99999999999999999999" stops at 1000000 and is refused as too
                // big.
                if (digits && count <= option.most) count = count * 10 + (c - U'0');
            }
            if (!digits || count < option.least || count > option.most) {
                refuse(option.refusal, text);
            } else {
                parsed_.options.*option.count = static_cast<int>(count);
            }
            return;
        }
        float number = 0;
        if (!read_number(text, number)) {
            // The message names the option as written, so the user sees -k or --coverage as typed.
            std::string why(greek::console<"Η ΤΙΜΗ ΤΗΣ ΕΠΙΛΟΓΗΣ ">);
            why += console_bytes(written);
            why += greek::console<" ΔΕΝ ΕΙΝΑΙ ΑΡΙΘΜΟΣ: ">;
            refuse(why, text);
        } else if (!option.accepts(number)) {
            refuse(option.refusal, text);
        } else {
            parsed_.options.*option.number = number;
        }
    }

    // U or NAME=U (the last '=' ends the name): a positive percentage; a
    // later target for the same name replaces the earlier.
    void target(const Option& option, std::u32string_view text) {
        // The last '=' ends the name: "Cu=12,5" gives name Cu and 12.5; "16" has no name, which
        // means every variable.
        const std::size_t equals = text.rfind(U'=');
        fitness::Target given{std::u32string(equals == text.npos ? std::u32string_view() : text.substr(0, equals)), 0};
        const std::u32string_view value = equals == text.npos ? text : text.substr(equals + 1);
        // "=16" is refused for its empty name; !(percent > 0) also refuses zero and negatives.
        if ((equals != text.npos && given.name.empty()) || !read_number(value, given.percent) ||
            !(given.percent > 0)) {
            refuse(option.refusal, text);
            return;
        }
        std::vector<fitness::Target>& targets = parsed_.options.fitness.targets;
        // A later target of the same name replaces the earlier one, the nameless one too, and the
        // others keep their order.
        std::erase_if(targets, [&](const fitness::Target& t) { return t.name == given.name; });
        targets.push_back(std::move(given));
    }

    // S:A, two positive numbers.
    void costs(const Option& option, std::u32string_view text) {
        // Only the first colon splits: "100:25" gives 100 and 25, while "1:2:3" leaves "2:3",
        // which is no number.
        const std::size_t colon = text.find(U':');
        float sampling = 0, analysis = 0;
        if (colon == text.npos || !read_number(text.substr(0, colon), sampling) ||
            !read_number(text.substr(colon + 1), analysis) || !positive(sampling) || !positive(analysis)) {
            refuse(option.refusal, text);
            return;
        }
        // Both costs are set together, and only when both are valid.
        parsed_.options.fitness.costs = {sampling, analysis};
    }

    // The message bytes come first, then the offending text in code page 737.
    void refuse(std::string_view why, std::u32string_view what) {
        parsed_.refusal = why;
        parsed_.refusal += console_bytes(what);
    }

    std::span<const std::filesystem::path> arguments_;
    // Index of the next argument to read, shared by run() and take().
    std::size_t next_ = 0;
    std::u32string_view attached_;  // a value within its option's argument
    Parsed parsed_;
};

}  // namespace

Parsed parse(std::span<const std::filesystem::path> arguments) { return Reader(arguments).run(); }

namespace {

// The text of a number as the options take it, with a decimal point, in
// ASCII; false for any other text.
bool number_text(std::u32string_view text, std::string& ascii) {
    // Checks the text and builds the ASCII form in one pass: "1,96" becomes "1.96", ",5" becomes
    // ".5" and "1," becomes "1.".
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        for (; i < text.size() && is_digit(text[i]); ++i) ascii += static_cast<char>(text[i]);
        return i - from;
    };
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) ascii += static_cast<char>(text[i++]);
    std::size_t mantissa = digits();
    if (i < text.size() && (text[i] == U'.' || text[i] == U',')) {
        ascii += '.';
        ++i;
        mantissa += digits();
    }
    // mantissa counts the digits on both sides of the point, so ".", "-" and "" fail, as does
    // "e5".
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == U'e' || text[i] == U'E')) {
        ascii += 'e';
        ++i;
        if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) ascii += static_cast<char>(text[i++]);
        // An exponent needs digits: "1e" and "1e+" fail.
        if (digits() == 0) return false;
    }
    // Any trailing character fails the whole text.
    return i == text.size();
}

}  // namespace

bool read_number(std::u32string_view text, float& value) {
    std::string ascii;
    float number = 0;
    // Non-finite results are refused as well as conversion errors.
    if (!number_text(text, ascii) || records::read_number(ascii, number) != records::NumberError::none ||
        !std::isfinite(number))
        return false;
    value = number;
    return true;
}

bool read_number(std::u32string_view text, double& value) {
    std::string ascii;
    if (!number_text(text, ascii)) return false;
    // from_chars takes no '+'.
    const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    double number = 0;
    const auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), number);
    // An out-of-range value gives an error from from_chars, and the end must reach the whole
    // string.
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(number)) return false;
    value = number;
    return true;
}

std::vector<std::filesystem::path> fitness_arguments(const Options& options) {
    std::vector<std::filesystem::path> arguments;
    // to_chars without a precision writes the shortest text that reads back the same value.
    const auto shortest = [](auto v) {
        char text[40];
        return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
    };
    for (const fitness::Target& target : options.fitness.targets) {
        // A nameless target is written as the bare value, which target() reads as one for every
        // variable.
        std::u32string text = target.name.empty() ? U"" : target.name + U"=";
        // shortest writes only ASCII, so widening each char is exact; Cu at 12.5 becomes
        // "Cu=12.5", which read_number accepts with its point.
        for (const char c : shortest(target.percent)) text += static_cast<char32_t>(c);
        arguments.emplace_back("--target");
        arguments.emplace_back(text);
    }
    const fitness::Costs& costs = options.fitness.costs;
    // Costs are written only when given, so a run without --costs gets none.
    if (costs.given())
        arguments.insert(arguments.end(), {"--costs", shortest(costs.sampling) + ":" + shortest(costs.analysis)});
    return arguments;
}

std::string console_bytes(std::u32string_view characters) {
    std::string bytes;
    // Each character is converted on its own into one byte.
    for (const char32_t c : characters) bytes += greek::cp737_byte(c);
    return bytes;
}

std::string_view help_text() {
    // The text uses CRLF line ends.
    return greek::console<
        "ΧΡΗΣΗ: talvero4a_gr [ΕΠΙΛΟΓΕΣ] ΑΡΧΕΙΟ_ΔΕΔΟΜΕΝΩΝ...\r\n"
        "ΚΑΘΕ ΑΡΧΕΙΟ ΔΕΔΟΜΕΝΩΝ ΑΝΑΛΥΕΤΑΙ ΧΩΡΙΣ ΕΡΩΤΗΣΕΙΣ ΚΑΙ ΠΑΥΣΕΙΣ ΣΕ ΔΙΚΟ ΤΟΥ ΦΑΚΕΛΟ.\r\n"
        "ΧΩΡΙΣ ΑΡΧΕΙΟ ΔΕΔΟΜΕΝΩΝ ΤΟ ΠΡΟΓΡΑΜΜΑ ΡΩΤΑ ΤΟ ΟΝΟΜΑ ΤΟΥ ΚΑΙ ΤΙΣ ΤΙΜΕΣ ΣΤΗΝ ΚΟΝΣΟΛΑ.\r\n"
        "\r\n"
        "ΕΠΙΛΟΓΕΣ (ΔΕΚΑΔΙΚΟΙ ΜΕ ΤΕΛΕΙΑ Ή ΚΟΜΜΑ: 1.96 Ή 1,96):\r\n"
        "  -k K, --coverage K        Ο ΣΥΝΤΕΛΕΣΤΗΣ ΚΑΛΥΨΗΣ, ΘΕΤΙΚΟΣ (ΠΡΟΕΠΙΛΟΓΗ 2)\r\n"
        "  -p P, --confidence P      ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ %, ΑΝΑΜΕΣΑ ΣΤΟ 0 ΚΑΙ ΤΟ 100\r\n"
        "                            (ΠΡΟΕΠΙΛΟΓΗ 95)\r\n"
        "  -o ΦΑΚΕΛΟΣ, --output ΦΑΚΕΛΟΣ\r\n"
        "                            ΕΚΕΙ ΓΡΑΦΟΝΤΑΙ ΤΑ ΑΡΧΕΙΑ (ΜΕ ΠΟΛΛΑ ΑΡΧΕΙΑ ΔΕΔΟΜΕΝΩΝ,\r\n"
        "                            ΣΕ ΕΝΑ ΦΑΚΕΛΟ ΓΙΑ ΤΟ ΚΑΘΕΝΑ ΜΕΣΑ ΣΕ ΑΥΤΟΝ)\r\n"
        "                            (ΠΡΟΕΠΙΛΟΓΗ: ΕΝΑΣ ΦΑΚΕΛΟΣ ΔΙΠΛΑ ΣΤΟ ΑΡΧΕΙΟ ΔΕΔΟΜΕΝΩΝ\r\n"
        "                            ΜΕ ΤΟ ΟΝΟΜΑ ΤΟΥ: example.csv -> example)\r\n"
        "  --resamples N             ΟΙ ΕΠΑΝΑΔΕΙΓΜΑΤΟΛΗΨΙΕΣ (BOOTSTRAP) ΚΑΘΕ ΜΕΤΑΒΛΗΤΗΣ ΓΙΑ ΤΑ\r\n"
        "                            ΔΙΑΣΤΗΜΑΤΑ ΕΜΠΙΣΤΟΣΥΝΗΣ ΤΗΣ ΕΥΣΤΑΘΟΥΣ ΑΝΑΛΥΣΗΣ\r\n"
        "                            (ΠΡΟΕΠΙΛΟΓΗ 1000, 0: ΧΩΡΙΣ ΑΥΤΑ ΤΑ ΔΙΑΣΤΗΜΑΤΑ)\r\n"
        "  --samples J               ΤΑ ΔΕΙΓΜΑΤΑ ΑΝΑ ΘΕΣΗ, 2 ΕΩΣ 10 (ΠΡΟΕΠΙΛΟΓΗ 2)\r\n"
        "  --analyses K              ΟΙ ΑΝΑΛΥΣΕΙΣ ΑΝΑ ΔΕΙΓΜΑ, 2 ΕΩΣ 5 (ΠΡΟΕΠΙΛΟΓΗ 2)\r\n"
        "                            ΚΑΘΕ ΘΕΣΗ ΕΧΕΙ J x K ΓΡΑΜΜΕΣ: ΤΟ ΔΕΙΓΜΑ 1 ΜΕ ΤΙΣ\r\n"
        "                            ΑΝΑΛΥΣΕΙΣ 1 ΕΩΣ K, ΜΕΤΑ ΤΟ ΔΕΙΓΜΑ 2 ΚΟΚ.\r\n"
        "  --target U, --target ΟΝΟΜΑ=U\r\n"
        "                            Ο ΣΤΟΧΟΣ: Η ΜΕΓΙΣΤΗ ΑΠΟΔΕΚΤΗ ΔΙΕΥΡΥΜΕΝΗ ΣΧΕΤΙΚΗ\r\n"
        "                            ΑΒΕΒΑΙΟΤΗΤΑ ΜΕΤΡΗΣΗΣ %, ΟΛΩΝ Ή ΜΙΑΣ ΜΕΤΑΒΛΗΤΗΣ\r\n"
        "                            (Π.Χ. --target 16 --target Cu=12,5)\r\n"
        "  --costs S:A               ΤΟ ΚΟΣΤΟΣ ΕΝΟΣ ΔΕΙΓΜΑΤΟΣ ΚΑΙ ΜΙΑΣ ΑΝΑΛΥΣΗΣ (Π.Χ.\r\n"
        "                            100:25), ΓΙΑ ΤΗ ΦΘΗΝΟΤΕΡΗ ΚΑΤΑΝΟΜΗ ΤΟΥ ΚΟΣΤΟΥΣ\r\n"
        "  -h, --help                ΑΥΤΕΣ ΟΙ ΟΔΗΓΙΕΣ\r\n"
        "  --version                 Η ΕΚΔΟΣΗ ΤΟΥ ΠΡΟΓΡΑΜΜΑΤΟΣ\r\n"
        "\r\n"
        "ΠΑΡΑΔΕΙΓΜΑ (ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΣΤΟ ΦΑΚΕΛΟ example):\r\n"
        "  talvero4a_gr -k 2 -p 95 example.csv\r\n"
        "\r\n"
        "ΚΩΔΙΚΟΣ ΕΞΟΔΟΥ (ΜΕ ΠΟΛΛΑ ΑΡΧΕΙΑ, Ο ΜΕΓΑΛΥΤΕΡΟΣ), ΜΕ ΤΗ ΓΡΑΜΜΗ ΚΑΘΕ ΑΡΧΕΙΟΥ:\r\n"
        "  0  ΟΛΑ ΤΑ ΑΡΧΕΙΑ ΑΝΑΛΥΘΗΚΑΝ: \"ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ ...\"\r\n"
        "  1  ΣΦΑΛΜΑ ΣΤΑ ΔΕΔΟΜΕΝΑ: \"ΣΦΑΛΜΑ ΔΕΔΟΜΕΝΩΝ ΣΤΗ ΓΡΑΜΜΗ Γ, ΣΤΗΛΗ Σ\" Ή ΣΤΗ ΘΕΣΗ\r\n"
        "     (ΚΕΙΜΕΝΟ ΣΕ ΚΕΛΙ, ΣΥΝΤΟΜΗ ΓΡΑΜΜΗ, ΓΡΑΜΜΗ ΜΟΝΟ ΜΕ ΔΙΑΧΩΡΙΣΤΙΚΑ, ΑΡΙΘΜΟΣ\r\n"
        "     ΜΕ ΑΒΕΒΑΙΟ ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ, ΠΡΩΤΗ ΓΡΑΜΜΗ ΧΩΡΙΣ ΚΟΜΜΑ Ή ΠΟΛΥ ΜΕΓΑΛΗ,\r\n"
        "     ΘΕΣΗ ΧΩΡΙΣ ΑΡΙΘΜΟ Ή ΜΕ ΔΙΑΦΟΡΕΤΙΚΟΥΣ ΑΡΙΘΜΟΥΣ, ΠΛΗΘΟΣ ΓΡΑΜΜΩΝ, ΘΕΣΕΙΣ\r\n"
        "     ΠΕΡΑ ΑΠΟ ΤΙΣ 2000 Ή ΠΑΝΩ ΑΠΟ 8000 ΤΙΜΕΣ ΜΙΑΣ ΜΕΤΑΒΛΗΤΗΣ, ΒΙΒΛΙΟ ΕΡΓΑΣΙΑΣ\r\n"
        "     ΑΝΤΙ ΓΙΑ CSV), ΚΑΜΙΑ ΜΕΤΑΒΛΗΤΗ ΔΕΝ ΑΝΑΛΥΘΗΚΕ, Ή ΤΟ ΑΡΧΕΙΟ ΔΕΝ ΥΠΑΡΧΕΙ,\r\n"
        "     ΕΙΝΑΙ ΦΑΚΕΛΟΣ, ΕΧΕΙ ΤΟ ΟΝΟΜΑ ΑΡΧΕΙΟΥ ΑΠΟΤΕΛΕΣΜΑΤΩΝ Ή ΘΑ ΓΡΑΦΟΤΑΝ ΑΠΟ ΤΗΝ\r\n"
        "     ΑΝΑΛΥΣΗ ΑΛΛΟΥ ΑΡΧΕΙΟΥ\r\n"
        "  2  ΣΦΑΛΜΑ ΤΟΥ ΣΥΣΤΗΜΑΤΟΣ (ΤΟ ΜΗΝΥΜΑ ΣΤΗΝ ΕΞΟΔΟ ΣΦΑΛΜΑΤΩΝ): ΓΕΜΑΤΟΣ\r\n"
        "     ΔΙΣΚΟΣ, ΧΩΡΙΣ ΑΔΕΙΑ, ΦΑΚΕΛΟΣ ΠΟΥ ΔΕΝ ΓΙΝΕΤΑΙ Ή ΔΕΝ ΔΕΧΕΤΑΙ ΕΓΓΡΑΦΗ,\r\n"
        "     resultsX.html Ή resultsX.csv ΑΝΟΙΧΤΟ ΣΕ ΑΛΛΟ ΠΡΟΓΡΑΜΜΑ\r\n"
        "  3  ΛΑΘΟΣ ΣΤΗ ΓΡΑΜΜΗ ΕΝΤΟΛΩΝ: ΤΙΠΟΤΑ ΔΕΝ ΓΡΑΦΤΗΚΕ\r\n">;
}

// The program name, a blank, then the version text.
std::string version_line() {
    std::string line = "talvero4a_gr ";
    line += TALVERO4A_GR_VERSION;
    return line;
}

std::string_view help_hint() { return greek::console<"ΓΙΑ ΒΟΗΘΕΙΑ: talvero4a_gr --help">; }

}  // namespace command_line
