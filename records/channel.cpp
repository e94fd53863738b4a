#include "records/channel.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "records/ending.hpp"
#include "records/greek.hpp"

namespace records {

namespace {

constexpr std::size_t file_buffer_size = std::size_t{1} << 20;
constexpr std::size_t console_buffer_size = std::size_t{1} << 16;

}  // namespace

// --- Channel -----------------------------------------------------------------

Channel::Channel(std::size_t buffer_size, std::string name, int fd)
    : name_(std::move(name)), fd_(fd), in_buf_(buffer_size), out_buf_(buffer_size) {}

bool Channel::refill(const Where& where) {
    if (writing_) flush(where);
    in_pos_ = in_len_ = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, in_buf_.data(), in_buf_.size());
        if (got >= 0) {
            in_len_ = static_cast<std::size_t>(got);
            return got > 0;
        }
        if (errno != EINTR) fail_os(where, Action::reading, this, errno);
    }
}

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
        const ssize_t done = ::write(fd_, bytes, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            fail_os(where, Action::writing, this, errno);
        }
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
}

// --- File --------------------------------------------------------------------

File::File() : Channel(file_buffer_size, std::string(), -1) {}

File::~File() {
    if (is_open()) detail::unregister_file(this);
}

void File::open(std::string_view name, const Where& where) {
    if (is_open()) close(where);
    name_.assign(without_trailing_blanks(name));
    // The bytes of the name go to the file system unchanged; a name that
    // holds a NUL byte cannot be handed over whole and is refused.
    int fd = -1;
    int err = EINVAL;
    if (name_.find('\0') == std::string::npos) {
        fd = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        err = errno;
        if (fd < 0 && (err == EACCES || err == EPERM || err == EROFS)) {
            fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
            err = errno;
            if (fd < 0 && (err == EACCES || err == EPERM || err == ENOENT)) {
                fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
                err = errno;
            }
        }
    }
    const char* refusal = fd < 0 ? std::strerror(err) : nullptr;
    // One file open twice would have two writers, or a writer cutting the
    // file that is being read (a data file named like a work file): refused.
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0) {
        device_ = status.st_dev;
        inode_ = status.st_ino;
        if (detail::already_open(*this) != nullptr) {
            ::close(fd);
            refusal = "File is already open";
        }
    }
    if (refusal != nullptr) {
        std::string message = "Cannot open file '";
        message += name_;
        message += "': ";
        message += refusal;
        fail(where, Action::opening, nullptr, message);
    }
    fd_ = fd;
    drop_input();
    out_len_ = 0;
    writing_ = false;
    detail::register_file(this);
}

void File::rewind(const Where& where) {
    flush(where);
    if (::lseek(fd_, 0, SEEK_SET) < 0) fail_os(where, Action::reading, this, errno);
    drop_input();
    writing_ = false;
}

// The first record written while the file still holds bytes after the
// writing position cuts the file there: a file that a run writes holds
// exactly the records the run wrote to it.
void File::enter_writing(const Where& where) {
    const off_t here = ::lseek(fd_, -static_cast<off_t>(in_len_ - in_pos_), SEEK_CUR);
    if (here < 0) fail_os(where, Action::writing, this, errno);
    drop_input();
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) fail_os(where, Action::writing, this, errno);
    if (end > here && ::ftruncate(fd_, here) != 0) fail_os(where, Action::writing, this, errno);
    if (::lseek(fd_, here, SEEK_SET) < 0) fail_os(where, Action::writing, this, errno);
    writing_ = true;
}

void File::close(const Where& where) {
    if (!is_open()) return;
    detail::unregister_file(this);
    flush(where);
    const int fd = fd_;
    fd_ = -1;
    drop_input();
    writing_ = false;
    if (::close(fd) != 0 && errno != EINTR) fail_os(where, Action::closing, this, errno);
}

void File::close_quietly() noexcept {
    if (!is_open()) return;
    detail::unregister_file(this);
    const char* bytes = out_buf_.data();
    std::size_t n = out_len_;
    while (n > 0) {
        const ssize_t done = ::write(fd_, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    out_len_ = 0;
    ::close(fd_);
    fd_ = -1;
}

// --- Console -----------------------------------------------------------------

ConsoleInput::ConsoleInput() : Channel(console_buffer_size, "standard input", STDIN_FILENO) {}

ConsoleOutput::ConsoleOutput() : Channel(console_buffer_size, "standard output", STDOUT_FILENO) {
    flush_each_record_ = true;
}

void ConsoleOutput::write_out(const char* bytes, std::size_t n, const Where& where) {
    if (!as_utf8_) {
        Channel::write_out(bytes, n, where);
        return;
    }
    converted_.clear();
    greek::append_cp737_as_utf8(std::string_view(bytes, n), converted_);
    Channel::write_out(converted_.data(), converted_.size(), where);
}

ConsoleInput& console_in() {
    static ConsoleInput in;
    return in;
}

ConsoleOutput& console_out() {
    static ConsoleOutput out;
    return out;
}

}  // namespace records
