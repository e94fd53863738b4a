// Free-form reading of arbitrary bytes. The first byte chooses how many
// values each read takes (0 to 31); the rest is the file read. Reads go on
// until the run ends, which it must do normally or by the run-time error
// ending, never by a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <span>

#include "harness.hpp"
#include "records/channel.hpp"
#include "records/records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::set_up();
    if (size == 0) return 0;
    const std::size_t count = data[0] % 32;
    fuzz::write_file("input.txt", data + 1, size - 1);
    fuzz::run([&] {
        records::File file;
        file.open("input.txt");
        float vars[32] = {};
        // Each read takes at least one record, so the file ends the loop.
        for (;;) records::read_list(file, std::span<float>(vars, count));
    });
    return 0;
}
