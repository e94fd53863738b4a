// Input from memory through a read buffer of a chosen size, so that values
// meet the end of the buffer wherever a test or a fuzz input puts it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "records/channel.hpp"

namespace testing_support {

class MemoryInput final : public records::Channel {
public:
    MemoryInput(std::string bytes, std::size_t buffer_size)
        : Channel(buffer_size, "memory", -1), bytes_(std::move(bytes)) {}

private:
    long read_in(char* out, std::size_t n) override {
        const std::size_t k = std::min(n, bytes_.size() - at_);
        std::memcpy(out, bytes_.data() + at_, k);
        at_ += k;
        return static_cast<long>(k);
    }
    std::string bytes_;
    std::size_t at_ = 0;
};

}  // namespace testing_support
