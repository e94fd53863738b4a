/*
 * Chooses one output folder for each data file, and tells whether a data file has the name of an
 * output. output_folders starts each folder from the file's stem, under the output folder or else
 * beside the data file. Folders that the given `same` test finds equal take the whole name with
 * its dot as '_' instead, and any still equal to an earlier one get '_2', '_3' and so on.
 * named_like_an_output compares a file name with each output name, folding only ASCII letters.
 */
#include "command_line/folders.hpp"

#include <string>

#include "records/platform.hpp"

namespace command_line {

namespace {

// The whole name with its last dot as '_', or with a '_' after it.
std::filesystem::path whole_name(const std::filesystem::path& name) {
    std::filesystem::path::string_type text = name.native();
    // The last dot only: "data.v1.csv" gives "data.v1_csv", and "notes" gives "notes_".
    const auto dot = text.rfind('.');
    if (dot == text.npos)
        text += '_';
    else
        text[dot] = '_';
    return text;
}

std::filesystem::path base_of(const std::filesystem::path& data_file, const std::filesystem::path& output) {
    return output.empty() ? data_file.parent_path() : output;
}

}  // namespace

std::vector<std::filesystem::path> output_folders(std::span<const std::filesystem::path> data_files,
                                                  const std::filesystem::path& output, const SameFolder& same) {
    const std::size_t n = data_files.size();
    // A single file with an output folder writes into that folder itself, unnumbered.
    if (n == 1 && !output.empty()) return {output};
    std::vector<std::filesystem::path> folders(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::filesystem::path name = data_files[i].filename();
        const std::filesystem::path stem = name.stem();
        // A name whose stem is the whole name (no extension) takes whole_name, so the folder never
        // lands on the data file's own path.
        folders[i] = base_of(data_files[i], output) / (stem == name ? whole_name(name) : stem);
    }
    // Folders that two data files would share: the whole names.
    std::vector<bool> shared(n, false);
    // For example, "a.csv" and "a.txt" both give "a", and become "a_csv" and "a_txt".
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (same(folders[i], folders[j])) shared[i] = shared[j] = true;
    for (std::size_t i = 0; i < n; ++i)
        if (shared[i]) folders[i] = base_of(data_files[i], output) / whole_name(data_files[i].filename());
    // Still shared: a number for each later one, one that no folder has.
    const auto taken = [&](const std::filesystem::path& folder, std::size_t up_to) {
        for (std::size_t j = 0; j < up_to; ++j)
            if (same(folder, folders[j])) return true;
        return false;
    };
    // The first of equal folders keeps its name. Each numbered candidate is checked against all n
    // folders, so it also avoids folders that come later.
    for (std::size_t i = 1; i < n; ++i) {
        if (!taken(folders[i], i)) continue;
        const std::filesystem::path first = folders[i];
        for (int number = 2;; ++number) {
            std::filesystem::path numbered = first;
            numbered += '_';
            numbered += std::to_string(number);
            if (!taken(numbered, n)) {
                folders[i] = numbered;
                break;
            }
        }
    }
    return folders;
}

bool named_like_an_output(const std::filesystem::path& data_file, std::span<const std::string_view> outputs) {
    const std::u32string name = records::platform::characters(data_file.filename());
    const auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; };
    for (const std::string_view output : outputs) {
        bool same = name.size() == output.size();
        for (std::size_t i = 0; same && i < name.size(); ++i)
            same = lower(name[i]) == lower(static_cast<unsigned char>(output[i]));
        if (same) return true;
    }
    return false;
}

}  // namespace command_line
