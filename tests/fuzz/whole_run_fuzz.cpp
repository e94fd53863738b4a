// A whole run on an arbitrary data file and arbitrary answers. The input is
// the data file, then, after the first NUL byte if there is one, the console
// input that follows the data file's name (the coverage factor, the
// confidence level and the answers to the pauses). Without a NUL byte the
// answers are "2", "95" and Enter. The data file may be in any form the
// program reads: a comma file, or a semicolon, tab or quoted comma file or a
// file in UTF-8 with or without the byte-order mark, as spreadsheets save
// them (the seeds hold each; UTF-16, whose text holds NUL bytes, is the
// spreadsheet harness's). Every
// input must end normally, by an orderly stop, a refusal or the run-time
// error ending; never by a crash, a sanitizer report or a hang.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/run.hpp"
#include "harness.hpp"
#include "records/channel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::set_up();
    fuzz::clear_working_directory();
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t data_size = nul != nullptr ? static_cast<std::size_t>(nul - data) : size;
    fuzz::write_file("data.csv", data, data_size);
    std::string console = "data.csv\n";
    if (nul != nullptr)
        console.append(reinterpret_cast<const char*>(nul + 1), size - data_size - 1);
    else
        console += "2\n95\n\n";
    fuzz::write_file("console.in", reinterpret_cast<const std::uint8_t*>(console.data()), console.size());
    const int in = ::open("console.in", O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) std::abort();
    ::close(in);
    records::console_in().discard_input();
    fuzz::run([] { driver::talvero4a_gr(); });
    return 0;
}
