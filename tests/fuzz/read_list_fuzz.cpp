// Free-form reading of arbitrary bytes, by the fast reader and by the plain
// one. The first byte chooses how many values each read takes (0 to 31);
// the rest is the file read. Reads go on until the run ends, which it must
// do normally or by the run-time error ending, never by a crash or a
// sanitizer report; and both readers must take the same values, read the
// same records and end the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "harness.hpp"
#include "records/channel.hpp"
#include "records/records.hpp"

namespace {

struct Reading {
    std::vector<std::uint32_t> bits;  // every variable after every read
    std::vector<int> counts;          // what each read assigned
    int status = -1;
};

using Reader = int (*)(records::Channel&, std::span<float>, const records::Where&);

Reading read_all(Reader reader, std::size_t count) {
    Reading reading;
    reading.status = fuzz::run([&] {
        records::File file;
        file.open("input.txt");
        float vars[32] = {};
        // Each read takes at least one record, so the file ends the loop.
        for (;;) {
            reading.counts.push_back(reader(file, std::span<float>(vars, count), records::Where::current()));
            for (std::size_t k = 0; k < count; ++k) {
                std::uint32_t b;
                std::memcpy(&b, &vars[k], sizeof b);
                reading.bits.push_back(b);
            }
        }
    });
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::set_up();
    if (size == 0) return 0;
    const std::size_t count = data[0] % 32;
    fuzz::write_file("input.txt", data + 1, size - 1);
    const Reading fast = read_all(records::read_list, count);
    const Reading plain = read_all(records::read_list_plain, count);
    if (fast.bits != plain.bits || fast.counts != plain.counts || fast.status != plain.status) std::abort();
    return 0;
}
