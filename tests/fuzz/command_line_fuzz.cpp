// The command line of arbitrary arguments: the input split at its NUL bytes,
// one argument a piece, as Linux hands the bytes of names over. Reading them
// must end in options or in a refusal, never in a crash or a sanitizer
// report; the options read must be ones a run can take; and the output
// folders of the data files named must all differ, so that no run writes
// over another.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line/folders.hpp"
#include "command_line/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::filesystem::path> arguments;
    std::string argument;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            arguments.emplace_back(argument);
            argument.clear();
        } else {
            argument += static_cast<char>(data[i]);
        }
    }
    const command_line::Parsed parsed = command_line::parse(arguments);
    const command_line::Options& options = parsed.options;
    if (!parsed.refusal.empty() || options.help || options.version) return 0;
    if (!(options.coverage > 0) || !(options.confidence > 0 && options.confidence < 100) ||
        options.data_files.empty())
        std::abort();
    const auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        return a.lexically_normal() == b.lexically_normal();
    };
    const std::vector<std::filesystem::path> folders =
        command_line::output_folders(options.data_files, options.output, same);
    if (folders.size() != options.data_files.size()) std::abort();
    for (std::size_t i = 0; i < folders.size(); ++i)
        for (std::size_t j = i + 1; j < folders.size(); ++j)
            if (same(folders[i], folders[j])) std::abort();
    return 0;
}
