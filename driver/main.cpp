#include <filesystem>
#include <vector>

#include "driver/command.hpp"
#include "driver/run.hpp"
#include "records/channel.hpp"
#include "records/platform.hpp"

int main(int argc, char** argv) {
    records::platform::start();
    const std::vector<std::filesystem::path> arguments = records::platform::arguments(argc, argv);
    records::use_text_terminals(arguments.empty());
    // Without arguments the program asks at the console, as it always has.
    if (arguments.empty()) return driver::talvero4a_gr();
    return driver::run_command_line(arguments);
}
