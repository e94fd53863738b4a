#include "records/channel.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "records/ending.hpp"
#include "records/platform.hpp"

namespace records {

namespace {

// A file's read and write buffers. The fuzz build makes them small, so that
// its short inputs meet the buffers' ends everywhere and a run allocates
// little.
#ifndef RECORDS_FILE_BUFFER_SIZE
#define RECORDS_FILE_BUFFER_SIZE (std::size_t{1} << 20)
#endif
constexpr std::size_t file_buffer_size = RECORDS_FILE_BUFFER_SIZE;
constexpr std::size_t console_buffer_size = std::size_t{1} << 16;

// The data file of the run, kept from every other opening.
const File* data_file = nullptr;

// Why a file of this identity cannot be opened as an output (by `self`, if
// it is a File): one file open twice would have two writers, or a writer
// cutting the file that is being read (a data file named like a work file);
// and an output named like the data file would overwrite the data.
const char* refusal_of(const platform::FileIdentity& identity, const File* self) {
    if (detail::already_open(identity, self) != nullptr) return "File is already open";
    if (data_file != nullptr && data_file != self && identity == data_file->identity()) return "File is the data file";
    return nullptr;
}

}  // namespace

// --- Channel -----------------------------------------------------------------

Channel::Channel(std::size_t buffer_size, std::string name, int fd)
    : name_(std::move(name)), fd_(fd), in_buf_(buffer_size), out_buf_(buffer_size) {}

bool Channel::refill(const Where& where) {
    if (writing_) flush(where);
    in_pos_ = in_len_ = 0;
    const long got = read_in(in_buf_.data(), in_buf_.size());
    if (got < 0) fail_os(where, Action::reading, this, errno);
    in_len_ = static_cast<std::size_t>(got);
    return got > 0;
}

long Channel::read_in(char* bytes, std::size_t n) { return platform::read(fd_, bytes, n); }

void Channel::skip_record(const Where& where) {
    for (;;) {
        if (in_pos_ == in_len_ && !refill(where)) return;
        const char* begin = in_buf_.data() + in_pos_;
        const void* lf = std::memchr(begin, '\n', in_len_ - in_pos_);
        if (lf != nullptr) {
            in_pos_ += static_cast<const char*>(lf) - begin + 1;
            return;
        }
        in_pos_ = in_len_;
    }
}

void Channel::drop_input() { in_pos_ = in_len_ = 0; }

void Channel::put(std::string_view bytes, const Where& where) {
    start_writing(where);
    while (!bytes.empty()) {
        if (out_len_ == out_buf_.size()) flush(where);
        const std::size_t n = std::min(bytes.size(), out_buf_.size() - out_len_);
        std::memcpy(out_buf_.data() + out_len_, bytes.data(), n);
        out_len_ += n;
        bytes.remove_prefix(n);
    }
}

void Channel::put_blanks(int n, const Where& where) {
    start_writing(where);
    for (; n > 0; --n) {
        if (out_len_ == out_buf_.size()) flush(where);
        out_buf_[out_len_++] = ' ';
    }
}

char* Channel::reserve(std::size_t n, const Where& where) {
    start_writing(where);
    if (out_buf_.size() - out_len_ < n) flush(where);
    return out_buf_.data() + out_len_;
}

void Channel::end_record(const Where& where) {
    put("\r\n", where);
    if (flush_each_record_) flush(where);
}

void Channel::flush(const Where& where) {
    if (out_len_ == 0) return;
    const std::size_t n = out_len_;
    out_len_ = 0;
    write_out(out_buf_.data(), n, where);
}

void Channel::enter_writing(const Where&) { writing_ = true; }

void Channel::write_out(const char* bytes, std::size_t n, const Where& where) {
    while (n > 0) {
        const long done = platform::write(fd_, bytes, n);
        if (done < 0) fail_os(where, Action::writing, this, errno);
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
}

// --- File --------------------------------------------------------------------

File::File() : Channel(file_buffer_size, std::string(), -1) {}

File::~File() {
    if (data_file == this) data_file = nullptr;
    close_quietly();
}

void File::open(std::string_view name, const Where& where) { open(name, NameCode::cp1253, where); }

void File::open_data_file(std::string_view typed_name, const Where& where) {
    open(typed_name, NameCode::cp737, where);
    data_file = this;
}

void File::open_data_file(const std::filesystem::path& path, std::string_view shown, const Where& where) {
    if (is_open()) close(where);
    name_.assign(shown);
    // A name that holds a NUL character cannot be handed over whole.
    const bool whole = path.native().find(std::filesystem::path::value_type{}) == std::filesystem::path::string_type::npos;
    open_native(whole ? &path : nullptr, Openings::existing_for_reading, where);
    data_file = this;
}

void File::open(std::string_view name, NameCode code, const Where& where) {
    if (is_open()) close(where);
    name_.assign(without_trailing_blanks(name));
    // The name goes to the file system whole; a name that holds a NUL byte
    // cannot be handed over whole and is refused.
    if (name_.find('\0') != std::string::npos) {
        open_native(nullptr, Openings::with_fallbacks, where);
    } else {
        const std::filesystem::path native = platform::native_name(name_, code);
        open_native(&native, Openings::with_fallbacks, where);
    }
}

void File::open_native(const std::filesystem::path* native, Openings openings, const Where& where) {
    if (data_file == this) data_file = nullptr;
    using platform::Access;
    int fd = -1;
    int err = EINVAL;
    bool read_only = openings == Openings::existing_for_reading;
    if (native == nullptr) {
        // no name to hand over: refused
    } else if (read_only) {
        fd = platform::open(*native, Access::read_only);
        err = errno;
    } else {
        fd = platform::open(*native, Access::read_write);
        err = errno;
        if (fd < 0 && (err == EACCES || err == EPERM || err == EROFS)) {
            fd = platform::open(*native, Access::read_only);
            err = errno;
            read_only = fd >= 0;
            if (fd < 0 && (err == EACCES || err == EPERM || err == ENOENT)) {
                fd = platform::open(*native, Access::write_only);
                err = errno;
            }
        }
    }
    if (fd < 0) {
        std::string message = "Cannot open file '";
        message += name_;
        message += "': ";
        message += std::strerror(err);
        fail(where, Action::opening, nullptr, message);
    }
    identity_ = platform::identity(fd);
    if (refusal_of(identity_, this) != nullptr) platform::close(fd);
    refuse_as_output(name_, identity_, where);
    fd_ = fd;
    translation_ = nullptr;
    read_only_ = read_only;
    flush_each_record_ = false;
    drop_input();
    out_len_ = 0;
    writing_ = false;
    detail::register_file(this);
}

void File::refuse_as_output(const std::string& name, platform::FileIdentity identity,
                            const Where& where) const {
    const char* refusal = refusal_of(identity, this);
    if (refusal == nullptr) return;
    std::string message = "Cannot open file '";
    message += name;
    message += "': ";
    message += refusal;
    fail(where, Action::opening, nullptr, message);
}

void File::open_replacing(std::string_view name, std::string_view temporary, const Where& where) {
    const std::string target(without_trailing_blanks(name));
    refuse_as_output(target, platform::identity(platform::native_name(target, NameCode::cp1253)), where);
    open(temporary, where);
    replaces_ = target;
}

void File::close_replacing(const Where& where) {
    const std::string target = replaces_;
    const std::string why = close_replacing_or_why(where);
    if (!why.empty()) fail(where, Action::replacing, nullptr, replacing_message(target, why));
}

std::string File::close_replacing_or_why(const Where& where) {
    if (!is_open()) return {};
    const std::string target = std::move(replaces_);
    replaces_.clear();
    close(where);
    const std::filesystem::path from = platform::native_name(name_, NameCode::cp1253);
    const std::filesystem::path to = platform::native_name(target, NameCode::cp1253);
    const platform::FileIdentity identity = platform::identity(to);
    std::string why;
    if (const char* refusal = refusal_of(identity, this)) {
        why = refusal;
    } else if (platform::replace(from, to) != 0) {
        why = std::strerror(errno);
    }
    if (!why.empty()) platform::remove(from);
    return why;
}

std::string replacing_message(std::string_view name, std::string_view why) {
    std::string message = "Cannot replace file '";
    message += name;
    message += "': ";
    message += why;
    return message;
}

void File::rewind(const Where& where) {
    flush(where);
    if (platform::seek(fd_, 0, SEEK_SET) < 0) fail_os(where, Action::reading, this, errno);
    drop_input();
    writing_ = false;
    if (translation_ != nullptr) translation_->restart();
}

long File::read_in(char* bytes, std::size_t n) {
    if (translation_ == nullptr) return Channel::read_in(bytes, n);
    class Descriptor final : public InputTranslation::Source {
    public:
        explicit Descriptor(int fd) : fd_(fd) {}
        long read(char* bytes, std::size_t n) override { return platform::read(fd_, bytes, n); }

    private:
        int fd_;
    } source(fd_);
    return translation_->read(source, bytes, n);
}

// The first record written while the file still holds bytes after the
// writing position cuts the file there: a file that a run writes holds
// exactly the records the run wrote to it.
void File::enter_writing(const Where& where) {
    const long long here = platform::seek(fd_, -static_cast<long long>(in_len_ - in_pos_), SEEK_CUR);
    if (here < 0) fail_os(where, Action::writing, this, errno);
    drop_input();
    writing_ = true;
    if (read_only_) {
        // Reached through the read-only fallback, the file refuses every
        // write: each record goes out at once, so that the run ends at the
        // first one with the system's own words for the refused write.
        flush_each_record_ = true;
        return;
    }
    const long long end = platform::seek(fd_, 0, SEEK_END);
    if (end < 0) fail_os(where, Action::writing, this, errno);
    if (end > here && platform::truncate(fd_, here) != 0) fail_os(where, Action::writing, this, errno);
    if (platform::seek(fd_, here, SEEK_SET) < 0) fail_os(where, Action::writing, this, errno);
}

void File::close(const Where& where) {
    if (!is_open()) return;
    // A file that was to replace another is removed if it is closed any
    // other way than by close_replacing, so that nothing half-written stays.
    if (!replaces_.empty()) {
        close_quietly();
        return;
    }
    detail::unregister_file(this);
    flush(where);
    const int fd = fd_;
    fd_ = -1;
    translation_ = nullptr;
    drop_input();
    writing_ = false;
    if (platform::close(fd) != 0) fail_os(where, Action::closing, this, errno);
}

void File::close_quietly() noexcept {
    if (!is_open()) return;
    detail::unregister_file(this);
    const char* bytes = out_buf_.data();
    std::size_t n = out_len_;
    while (n > 0) {
        const long done = platform::write(fd_, bytes, n);
        if (done <= 0) break;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    out_len_ = 0;
    platform::close(fd_);
    fd_ = -1;
    translation_ = nullptr;
    if (!replaces_.empty()) {
        replaces_.clear();
        platform::remove(platform::native_name(name_, NameCode::cp1253));
    }
}

// --- Console -----------------------------------------------------------------

ConsoleInput::ConsoleInput() : Channel(console_buffer_size, "standard input", platform::standard_input) {}

long ConsoleInput::read_in(char* bytes, std::size_t n) {
    return typed_text_ ? platform::read_typed(bytes, n) : Channel::read_in(bytes, n);
}

ConsoleOutput::ConsoleOutput() : Channel(console_buffer_size, "standard output", platform::standard_output) {
    flush_each_record_ = true;
}

void ConsoleOutput::write_out(const char* bytes, std::size_t n, const Where& where) {
    if (!as_text_) {
        Channel::write_out(bytes, n, where);
        return;
    }
    if (platform::show_on_terminal(bytes, n) < 0) fail_os(where, Action::writing, this, errno);
}

ConsoleInput& console_in() {
    static ConsoleInput in;
    return in;
}

ConsoleOutput& console_out() {
    static ConsoleOutput out;
    return out;
}

void use_text_terminals(bool dialogue) {
    console_out().show_as_text(platform::output_shows_text(dialogue));
    console_in().take_typed_text(platform::input_is_text_terminal());
}

}  // namespace records
