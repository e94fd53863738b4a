// Input from memory through a read buffer of a chosen size, so that values
// meet the end of the buffer wherever a test or a fuzz input puts it; and a
// file's own bytes from memory, for a translation, in pieces of a chosen size.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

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

class MemorySource final : public records::InputTranslation::Source {
public:
    MemorySource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    long read(char* out, std::size_t n) override {
        const std::size_t k = std::min({n, piece_, bytes_.size() - at_});
        std::memcpy(out, bytes_.data() + at_, k);
        at_ += k;
        return static_cast<long>(k);
    }
    void rewind() { at_ = 0; }

private:
    std::string_view bytes_;  // held by the caller
    std::size_t piece_, at_ = 0;
};

}  // namespace testing_support
