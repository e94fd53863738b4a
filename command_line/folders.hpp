// The folders that the runs of a command line write into: one per data file,
// so that the runs of different data files never write over each other.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace command_line {

// Whether two folder paths name the same folder (the platform's way with
// names: letter case counts on Linux, not on Windows).
using SameFolder = std::function<bool(const std::filesystem::path&, const std::filesystem::path&)>;

// The output folder of each data file, in their order. output is the folder
// given by -o (empty: none).
//
// - One data file with -o: output itself.
// - Otherwise a folder named after the data file, beside it, or inside
//   output when given: the data file's stem (example.csv: example). Where
//   the stem is the data file's own name (a name without an extension), or
//   two data files of the run would share the folder, the whole name with
//   its last dot as '_' (a.txt: a_txt; a name without a dot gets a '_' at its
//   end). Where folders are still shared (the same name in two folders, both
//   into output; one file named twice), the later ones take _2, _3, ...
std::vector<std::filesystem::path> output_folders(std::span<const std::filesystem::path> data_files,
                                                  const std::filesystem::path& output, const SameFolder& same);

// Whether a data file's name (without its folder) is that of a file that
// the run writes whatever the data, in any letter case (Windows ignores it):
// such a data file is refused, since in its own folder the run would write
// over it.
bool named_like_an_output(const std::filesystem::path& data_file, std::span<const std::string_view> outputs);

}  // namespace command_line
