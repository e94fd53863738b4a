/*
 * Checks, before a run writes, that the working folder takes files and that the results page, the
 * table and their temporaries can be replaced, and puts a finished file in place under its name.
 * Each refusal writes its Greek lines to the console, tells the starting run its outcome, then
 * ends the run through records::fail, so neither check_ready nor put_in_place returns after one.
 */
#include "driver/outputs.hpp"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "command_line/options.hpp"
#include "command_line/summary.hpp"
#include "records/ending.hpp"
#include "records/greek.hpp"
#include "records/platform.hpp"
#include "records/records.hpp"
#include "summary/page.hpp"

namespace driver::outputs {

namespace {

using records::console_out;
using records::write_line;

constexpr std::string_view will_stop = greek::console<"Η ΔΙΑΔΙΚΑΣΙΑ ΘΑ ΣΤΑΜΑΤΗΣΕΙ">;

// The file that a run writes first: the message of its failed opening is
// that of a folder that takes no files.
constexpr std::string_view first_output = "ANOV.TXT";

// The folder's message, and the end of the run.
[[noreturn]] void refuse_folder(int err, const records::Where& where = records::Where::current()) {
    std::error_code error;
    std::string line(greek::console<"Ο ΦΑΚΕΛΟΣ ">);
    // The folder named is the working directory, the same one check_ready tests as ".".
    line += command_line::console_bytes(records::platform::characters(std::filesystem::current_path(error)));
    line += greek::console<" ΔΕΝ ΔΕΧΕΤΑΙ ΑΡΧΕΙΑ">;
    write_line(console_out(), line);
    write_line(console_out(), greek::console<"ΔΕΝ ΕΧΕΤΕ ΑΔΕΙΑ ΕΓΓΡΑΦΗΣ ΣΕ ΑΥΤΟΝ, Ή ΕΙΝΑΙ ΜΟΝΟ ΓΙΑ ΑΝΑΓΝΩΣΗ:">);
    write_line(console_out(), greek::console<"ΞΕΚΙΝΗΣΤΕ ΤΟ ΠΡΟΓΡΑΜΜΑ ΣΕ ΕΝΑΝ ΦΑΚΕΛΟ ΣΑΣ ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ">);
    write_line(console_out(), will_stop);
    // The outcome goes to the starting run before records::fail, since nothing runs after that
    // call.
    records::platform::tell_parent(command_line::told({command_line::Outcome::folder_not_writable}));
    std::string message = "Cannot open file '";
    message += first_output;
    message += "': ";
    message += std::strerror(err);
    // err is an errno value from takes_files, shown as text by strerror.
    records::fail(where, records::Action::opening, nullptr, message);
}

// The message of a page or table that cannot be replaced, and the end of
// the run.
[[noreturn]] void refuse_replacing(std::string_view name, std::string_view why,
                                   const records::Where& where = records::Where::current()) {
    std::string line(greek::console<"ΤΟ ΑΡΧΕΙΟ ">);
    line += name;
    line += greek::console<" ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΑΝΤΙΚΑΤΑΣΤΑΘΕΙ">;
    write_line(console_out(), line);
    write_line(console_out(), greek::console<"ΑΝ ΕΙΝΑΙ ΑΝΟΙΧΤΟ ΣΕ ΑΛΛΟ ΠΡΟΓΡΑΜΜΑ (Π.Χ. ΣΕ ΛΟΓΙΣΤΙΚΟ ΦΥΛΛΟ), ΚΛΕΙΣΤΕ ΤΟ">);
    write_line(console_out(), greek::console<"ΚΑΙ ΞΑΝΑΔΟΚΙΜΑΣΤΕ">);
    write_line(console_out(), will_stop);
    command_line::Ending ending{command_line::Outcome::not_replaceable};
    // The name is passed on so the starter's summary line can say which file stood in the way.
    ending.file = std::string(name);
    records::platform::tell_parent(command_line::told(ending));
    records::fail(where, records::Action::replacing, nullptr, records::replacing_message(name, why));
}

}  // namespace

void check_ready(const records::File& data_file) {
    if (const int err = records::platform::takes_files("."); err != 0) refuse_folder(err);
    for (const std::string_view name :
         {summary::page_name, summary::page_temporary, summary::table_name, summary::table_temporary}) {
        const std::filesystem::path native = records::platform::native_name(name, records::NameCode::cp1253);
        // A name that reaches the data file being read is not tested for replacing here.
        if (records::platform::identity(native) == data_file.identity()) continue;
        // A nonzero err is an errno value; the first name that cannot be replaced ends the run.
        if (const int err = records::platform::replaceable(native); err != 0) refuse_replacing(name, std::strerror(err));
    }
}

void put_in_place(records::File& file, std::string_view name) {
    // An empty reason means the file was closed and now stands under its name.
    if (const std::string why = file.close_replacing_or_why(); !why.empty()) refuse_replacing(name, why);
}

}  // namespace driver::outputs
