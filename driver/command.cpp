#include "driver/command.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "command_line/folders.hpp"
#include "command_line/options.hpp"
#include "driver/run.hpp"
#include "intake/data_file.hpp"
#include "intake/spreadsheet.hpp"
#include "intake/work_files.hpp"
#include "records/ending.hpp"
#include "records/greek.hpp"
#include "records/platform.hpp"
#include "records/records.hpp"
#include "summary/variable_page.hpp"

namespace driver {

namespace {

namespace fs = std::filesystem;
using command_line::Ending;
using command_line::Outcome;
using records::console_out;
using records::write_line;

// A value as an argument of the run of a data file: the shortest decimal
// that reads back as the same float.
fs::path argument_of(float value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// --- the run of one data file, as the program starts itself for it -----------

// What the run tells its starter as it ends early: where a stop on the data
// file's form lies, with the status of such a stop.
int tell_how_it_ended(int status) {
    const intake::DataStop& stop = intake::data_stop();
    if (stop.place == intake::DataStop::Place::none) return status;
    Ending ending{Outcome::data_form};
    switch (stop.place) {
        case intake::DataStop::Place::cell: ending.column = stop.column; [[fallthrough]];
        case intake::DataStop::Place::line: ending.line = stop.line; break;
        case intake::DataStop::Place::site: ending.site = stop.site; break;
        default: break;
    }
    records::platform::tell_parent(command_line::told(ending));
    return command_line::status_of(Outcome::data_form);
}

// The child run: its arguments are the folder to run in, then the options
// and the data file as a command line gives them. It runs in the folder,
// which the command line's run made ready, without pauses, and tells how
// it ended: a stop on the data file's form and a run that analysed nothing
// by status 1 and their words.
int run_as_child(std::span<const fs::path> arguments) {
    if (arguments.empty()) return command_line::usage_status;
    const fs::path& folder = arguments.front();
    const command_line::Parsed parsed = command_line::parse(arguments.subspan(1));
    const command_line::Options& options = parsed.options;
    if (!parsed.refusal.empty() || options.data_files.size() != 1) return command_line::usage_status;
    intake::set_pauses(false);
    intake::set_command_line_hints(true);
    records::set_orderly_stop_status(command_line::refused_status);
    records::set_end_note(tell_how_it_ended);
    const fs::path& data_file = options.data_files.front();
    std::error_code error;
    const fs::path path = fs::absolute(data_file, error);
    if (!error) fs::current_path(folder, error);
    if (error) {
        records::fail(records::Where::current(), records::Action::opening, nullptr,
                      "Cannot open folder '" +
                          command_line::console_bytes(records::platform::characters(folder)) +
                          "': " + error.message());
    }
    Settings settings;
    if (options.resamples >= 0) settings.resamples = options.resamples;
    settings.site = {options.samples, options.analyses};
    settings.fitness = options.fitness;
    const int analysed =
        run_named_data_file(path, command_line::console_bytes(records::platform::characters(data_file)),
                            options.coverage, options.confidence, settings);
    if (analysed > 0) return command_line::analysed_status;
    records::platform::tell_parent(command_line::told({Outcome::nothing_analysed}));
    return command_line::status_of(Outcome::nothing_analysed);
}

// --- the command line's run -----------------------------------------------------

// Whether a data file can be run, or why not, before any run starts; nothing
// is written.
std::optional<Outcome> refusal_of(const fs::path& data_file, const fs::path& folder) {
    if (command_line::named_like_an_output(data_file, fixed_output_names)) return Outcome::named_like_an_output;
    std::error_code error;
    const fs::file_status data = fs::status(data_file, error);
    if (!fs::exists(data)) return Outcome::missing;
    if (fs::is_directory(data)) return Outcome::a_folder;
    const fs::file_status held = fs::status(folder, error);
    if (fs::exists(held) && !fs::is_directory(held)) return Outcome::folder_is_a_file;
    return std::nullopt;
}

// The names of a data file's header line as its run reads them: the plain
// way and the spreadsheet way (which the run takes where the plain way stops
// on the rows), both, since which one the run takes is known only from its
// rows. Each reading gives the name fields (code page 1253) and, where the
// header is UTF-8, the names as written. None from a header on which the
// run would stop, or where the data file cannot be read: its run says why.
struct HeaderNames {
    std::vector<std::string> fields;
    std::vector<std::u32string> written;
};

std::vector<HeaderNames> header_names(const fs::path& data_file) {
    std::vector<HeaderNames> readings;
    const int fd = records::platform::open(data_file, records::platform::Access::read_only);
    if (fd < 0) return readings;
    records::platform::close(fd);
    static intake::Header header;
    for (const bool spreadsheet_way : {false, true}) {
        records::File data;
        data.open_data_file(data_file, "");
        intake::SpreadsheetReading reading;
        intake::read_as_comma_file(data, reading, spreadsheet_way);
        if (data.peek(records::Where::current()) == records::Channel::end_of_data) continue;
        const intake::HeaderCommas commas = intake::read_header_commas(data, header.af);
        const int ncol = commas.within - 1;
        if (commas.beyond || ncol < 0 || ncol >= intake::md) continue;
        data.rewind();
        intake::read_header(data, header);
        HeaderNames& names = readings.emplace_back();
        for (int j = 1; j <= ncol; ++j) names.fields.emplace_back(intake::header_field(header, j));
        if (ncol > 0) names.written = intake::names_as_written(data, reading, ncol);
    }
    return readings;
}

// The names of the files that the run of a data file writes in its folder
// (code page 1253 bytes, as the control file gives them): those of every
// run, and those of its variables.
std::vector<std::string> output_names(const fs::path& data_file) {
    std::vector<std::string> names(std::begin(fixed_output_names), std::end(fixed_output_names));
    std::string namex, namep;
    for (const HeaderNames& reading : header_names(data_file)) {
        intake::VariableFiles files;
        for (const std::string& field : reading.fields) {
            files.next(field, namex, namep);
            names.push_back(namex);
            names.push_back(namep);
            names.push_back(summary::variable_page_name(namex));
            names.push_back(summary::variable_page_temporary(namex));
        }
    }
    return names;
}

// Whether a data file has a variable of that name, as the results page
// shows it (its name field or its name as written, trailing blanks dropped).
bool has_variable(const fs::path& data_file, std::u32string_view name) {
    const auto trimmed = [](std::u32string text) {
        while (!text.empty() && text.back() == U' ') text.pop_back();
        return text;
    };
    for (const HeaderNames& reading : header_names(data_file)) {
        for (const std::string& field : reading.fields) {
            std::u32string characters;
            for (const char b : field) characters += greek::cp1253_character(static_cast<unsigned char>(b));
            if (trimmed(characters) == name) return true;
        }
        for (const std::u32string& written : reading.written)
            if (trimmed(written) == name) return true;
    }
    return false;
}

// A target's name that no data file of the run has as a variable, if any.
std::optional<std::u32string> unknown_target(const command_line::Options& options,
                                             std::span<const fs::path> data_files) {
    for (const fitness::Target& target : options.fitness.targets) {
        if (target.name.empty()) continue;
        if (std::none_of(data_files.begin(), data_files.end(),
                         [&](const fs::path& file) { return has_variable(file, target.name); }))
            return target.name;
    }
    return std::nullopt;
}

// The data file of the command line (by its index) that the run of data
// file i would write over in its folder, if any: one that stands in that
// folder under the name of a file the run writes there, compared as the
// file system compares names (by the file each name reaches).
std::optional<std::size_t> written_over(std::size_t i, std::span<const fs::path> data_files,
                                        std::span<const records::platform::FileIdentity> identities,
                                        const fs::path& folder) {
    using records::platform::identity;
    const records::platform::FileIdentity folder_identity = identity(folder);
    // Mostly no data file stands in the folder (or there is no folder yet),
    // and the data file's header is not read.
    const auto in_folder = [&](const fs::path& data_file) {
        const fs::path parent = data_file.parent_path();
        return identity(parent.empty() ? fs::path(".") : parent) == folder_identity;
    };
    if (std::none_of(data_files.begin(), data_files.end(), in_folder)) return std::nullopt;
    for (const std::string& name : output_names(data_files[i])) {
        const records::platform::FileIdentity output =
            identity(folder / records::platform::native_name(name, records::NameCode::cp1253));
        for (std::size_t j = 0; j < identities.size(); ++j)
            if (output == identities[j]) return j;
    }
    return std::nullopt;
}

int run_data_files(const command_line::Options& options) {
    std::vector<fs::path> data_files;
    for (const fs::path& argument : options.data_files)
        for (fs::path& file : records::platform::expand_wildcards(argument)) data_files.push_back(std::move(file));
    const auto same_folder = [](const fs::path& a, const fs::path& b) {
        std::error_code error;
        return records::platform::same_name(fs::absolute(a, error).lexically_normal(),
                                            fs::absolute(b, error).lexically_normal());
    };
    if (const std::optional<std::u32string> name = unknown_target(options, data_files)) {
        std::string why(greek::console<"Η ΜΕΤΑΒΛΗΤΗ ΤΟΥ ΣΤΟΧΟΥ ΔΕΝ ΥΠΑΡΧΕΙ ΣΤΑ ΑΡΧΕΙΑ ΔΕΔΟΜΕΝΩΝ: ">);
        why += command_line::console_bytes(*name);
        write_line(console_out(), why);
        write_line(console_out(), command_line::help_hint());
        return command_line::usage_status;
    }
    const std::size_t n = data_files.size();
    const std::vector<fs::path> folders = command_line::output_folders(data_files, options.output, same_folder);

    // Every refusal before any run starts, so that no run writes over a data
    // file that another would read.
    std::vector<Ending> endings(n);
    std::vector<bool> refused(n, false);
    std::vector<records::platform::FileIdentity> identities(n);
    for (std::size_t i = 0; i < n; ++i) identities[i] = records::platform::identity(data_files[i]);
    for (std::size_t i = 0; i < n; ++i) {
        if (const std::optional<Outcome> refusal = refusal_of(data_files[i], folders[i])) {
            endings[i].outcome = *refusal;
            refused[i] = true;
        } else if (const std::optional<std::size_t> over = written_over(i, data_files, identities, folders[i])) {
            endings[i] = {Outcome::writes_over_a_data_file, 0, 0, 0, data_files[*over]};
            refused[i] = true;
        }
    }

    for (std::size_t i = 0; i < n; ++i) {
        if (refused[i]) continue;
        std::error_code error;
        fs::create_directories(folders[i], error);
        if (error || !fs::is_directory(folders[i], error)) {
            endings[i].outcome = Outcome::folder_not_made;
            continue;
        }
        if (n > 1) write_line(console_out(), command_line::heading_line(data_files[i]));
        // Each data file in a run of its own: nothing is carried over from
        // one to the next, and a run-time error ending ends that file alone.
        // The run shares this process's console window, which is therefore
        // never its own: its run-time error ending does not hold it.
        std::vector<fs::path> arguments = {folders[i], "-k", argument_of(options.coverage), "-p",
                                           argument_of(options.confidence)};
        if (options.resamples >= 0) arguments.insert(arguments.end(), {"--resamples", std::to_string(options.resamples)});
        if (options.samples != 2 || options.analyses != 2) {
            arguments.insert(arguments.end(), {"--samples", std::to_string(options.samples), "--analyses",
                                               std::to_string(options.analyses)});
        }
        for (fs::path& argument : command_line::fitness_arguments(options)) arguments.push_back(std::move(argument));
        arguments.insert(arguments.end(), {"--", data_files[i]});
        std::string told;
        const int status = records::platform::run_child(arguments, told);
        endings[i] = command_line::ending_of(status, told);
    }

    int status = command_line::analysed_status;
    for (std::size_t i = 0; i < n; ++i) {
        write_line(console_out(), command_line::summary_line(data_files[i], endings[i], folders[i],
                                                             options.samples * options.analyses));
        status = std::max(status, command_line::status_of(endings[i].outcome));
    }
    std::error_code error;
    const bool page_written = n == 1 && endings[0].outcome == Outcome::analysed &&
                              fs::exists(folders[0] / summary::page_name, error);
    end_on_own_window(command_line::window_end(records::platform::console_window_is_own(), false, n, page_written),
                      folders[0]);
    return status;
}

}  // namespace

int run_command_line(std::span<const fs::path> arguments) {
    if (records::platform::is_child_run()) return run_as_child(arguments);
    const command_line::Parsed parsed = command_line::parse(arguments);
    const command_line::Options& options = parsed.options;
    if (!parsed.refusal.empty()) {
        write_line(console_out(), parsed.refusal);
        write_line(console_out(), command_line::help_hint());
        return command_line::usage_status;
    }
    if (options.help) {
        std::string_view text = command_line::help_text();
        text.remove_suffix(2);  // its last line end, which write_line adds
        write_line(console_out(), text);
        return command_line::analysed_status;
    }
    if (options.version) {
        write_line(console_out(), command_line::version_line());
        return command_line::analysed_status;
    }
    return run_data_files(options);
}

void end_on_own_window(const command_line::WindowEnd& end, const fs::path& folder) {
    std::error_code error;
    const fs::path where = folder.empty() ? fs::current_path(error) : fs::absolute(folder, error);
    if (end.say_folder) write_line(console_out(), command_line::folder_line(where));
    if (end.open_page) records::platform::open_in_default_program(where / summary::page_name);
    if (end.wait) records::platform::hold_console_window(greek::console<".....ΠΑΤΗΣΤΕ ENTER ΓΙΑ ΝΑ ΚΛΕΙΣΕΙ ΤΟ ΠΑΡΑΘΥΡΟ.....">);
}

}  // namespace driver
