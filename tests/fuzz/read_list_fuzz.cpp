// Free-form reading of arbitrary bytes, by the fast reader and by the plain
// one. The first byte chooses how many values each read takes (0 to 31), the
// second the size of the read buffer (1 to 128 bytes, so that values meet
// its end everywhere); the rest is the text read. Reads go on until the run
// ends, which it must do normally or by the run-time error ending, never by
// a crash or a sanitizer report; and both readers must take the same values,
// raise the same flags, read the same records and end the same way. The
// same text is then read as data rows bound to their records (at least one
// value each), which end only at the end of the text: both readers must
// flag the same null fields and tell the same blank rows and failures.
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.hpp"
#include "records/records.hpp"
#include "tests/records/memory_input.hpp"

namespace {

struct Reading {
    std::vector<std::uint32_t> bits;  // every variable after every read
    std::vector<int> counts;          // what each read assigned
    std::vector<int> flags;           // the flags each read raised
    int status = -1;
};

using Reader = int (*)(records::Channel&, std::span<float>, const records::Where&);
using RowReader = records::RowRead (*)(records::Channel&, std::span<float>, std::span<bool>,
                                       const records::Where&);

// Every row read bound to its record: the variables, the flags, and what each
// read told.
std::vector<std::uint64_t> read_rows(RowReader reader, const std::string& text, std::size_t buffer_size,
                                     std::size_t count) {
    std::vector<std::uint64_t> told;
    testing_support::MemoryInput input(text, buffer_size);
    float vars[32] = {};
    bool nulls[32] = {};
    while (input.peek(records::Where::current()) != records::Channel::end_of_data) {
        const records::RowRead read =
            reader(input, std::span<float>(vars, count), std::span<bool>(nulls, count), records::Where::current());
        told.insert(told.end(), {static_cast<std::uint64_t>(read.failure), read.blank ? 1u : 0u,
                                 static_cast<std::uint64_t>(read.nulls), static_cast<std::uint64_t>(read.item),
                                 static_cast<std::uint64_t>(read.field), std::hash<std::string_view>{}(read.text)});
        for (std::size_t k = 0; k < count; ++k) {
            std::uint32_t b;
            std::memcpy(&b, &vars[k], sizeof b);
            told.push_back(b | static_cast<std::uint64_t>(nulls[k]) << 32);
            nulls[k] = false;
        }
    }
    return told;
}

Reading read_all(Reader reader, const std::string& text, std::size_t buffer_size, std::size_t count) {
    Reading reading;
    testing_support::MemoryInput input(text, buffer_size);
    reading.status = fuzz::run([&] {
        float vars[32] = {};
        // Each read takes at least one record, so the end of the text ends
        // the loop.
        for (;;) {
            std::feclearexcept(FE_ALL_EXCEPT);
            reading.counts.push_back(reader(input, std::span<float>(vars, count), records::Where::current()));
            reading.flags.push_back(std::fetestexcept(FE_ALL_EXCEPT));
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
    if (size < 2) return 0;
    const std::size_t count = data[0] % 32;
    const std::size_t buffer_size = 1 + data[1] % 128;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const Reading fast = read_all(records::read_list, text, buffer_size, count);
    const Reading plain = read_all(records::read_list_plain, text, buffer_size, count);
    if (fast.bits != plain.bits || fast.counts != plain.counts || fast.flags != plain.flags ||
        fast.status != plain.status)
        std::abort();
    const std::size_t fields = count == 0 ? 1 : count;
    if (read_rows(records::read_row, text, buffer_size, fields) !=
        read_rows(records::read_row_plain, text, buffer_size, fields))
        std::abort();
    return 0;
}
