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
#include "records/ending.hpp"
#include "records/greek.hpp"
#include "records/platform.hpp"
#include "records/records.hpp"

namespace driver {

namespace {

namespace fs = std::filesystem;
using command_line::Outcome;
using records::console_out;
using records::write_line;

// A value as an argument of the run of a data file: the shortest decimal
// that reads back as the same float.
fs::path argument_of(float value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The run of one data file, as the program starts itself for it: into its
// folder, which the folder's run made ready, without pauses; an orderly
// stop tells by its status that the file was not analysed.
int run_in_folder(const command_line::Options& options) {
    intake::set_pauses(false);
    records::set_orderly_stop_status(command_line::refused_status);
    const fs::path& data_file = options.data_files.front();
    std::error_code error;
    const fs::path path = fs::absolute(data_file, error);
    if (!error) fs::current_path(options.run_in, error);
    if (error) {
        records::fail(records::Where::current(), records::Action::opening, nullptr,
                      "Cannot open folder '" +
                          command_line::console_bytes(records::platform::characters(options.run_in)) +
                          "': " + error.message());
    }
    Settings settings;
    if (options.resamples >= 0) settings.resamples = options.resamples;
    return run_named_data_file(path, command_line::console_bytes(records::platform::characters(data_file)),
                               options.coverage, options.confidence, settings);
}

// Whether a data file and its folder are ready for its run (the folder
// made where it is missing), or why not. Nothing is written before the data
// file has passed.
std::optional<Outcome> refusal_of(const fs::path& data_file, const fs::path& folder) {
    if (command_line::named_like_an_output(data_file, fixed_output_names)) return Outcome::named_like_an_output;
    std::error_code error;
    const fs::file_status data = fs::status(data_file, error);
    if (!fs::exists(data)) return Outcome::missing;
    if (fs::is_directory(data)) return Outcome::a_folder;
    const fs::file_status held = fs::status(folder, error);
    if (fs::exists(held)) return fs::is_directory(held) ? std::nullopt : std::optional(Outcome::folder_is_a_file);
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) return Outcome::folder_not_made;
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
    const std::vector<fs::path> folders = command_line::output_folders(data_files, options.output, same_folder);

    std::vector<Outcome> outcomes;
    for (std::size_t i = 0; i < data_files.size(); ++i) {
        if (const std::optional<Outcome> refusal = refusal_of(data_files[i], folders[i])) {
            outcomes.push_back(*refusal);
            continue;
        }
        if (data_files.size() > 1) write_line(console_out(), command_line::heading_line(data_files[i]));
        // Each data file in a run of its own: nothing is carried over from
        // one to the next, and a run-time error ending ends that file alone.
        // The run shares this process's console window, which is therefore
        // never its own: its run-time error ending does not hold it.
        std::vector<fs::path> arguments = {"--run-in", folders[i], "-k", argument_of(options.coverage),
                                           "-p", argument_of(options.confidence)};
        if (options.resamples >= 0) arguments.insert(arguments.end(), {"--resamples", std::to_string(options.resamples)});
        arguments.insert(arguments.end(), {"--", data_files[i]});
        const int status = records::platform::run_again(arguments);
        outcomes.push_back(command_line::outcome_of_status(status));
    }

    int status = command_line::analysed_status;
    for (std::size_t i = 0; i < data_files.size(); ++i) {
        write_line(console_out(), command_line::summary_line(data_files[i], outcomes[i], folders[i]));
        status = std::max(status, command_line::status_of(outcomes[i]));
    }
    std::error_code error;
    const bool page_written = data_files.size() == 1 && outcomes[0] == Outcome::analysed &&
                              fs::exists(folders[0] / summary::page_name, error);
    end_on_own_window(command_line::window_end(records::platform::console_window_is_own(), false,
                                               data_files.size(), page_written),
                      folders[0]);
    return status;
}

}  // namespace

int run_command_line(std::span<const fs::path> arguments) {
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
    if (!options.run_in.empty()) return run_in_folder(options);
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
