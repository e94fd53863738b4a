// Byte channels: the console streams and the files of a run, each with one
// large buffer, so that no record or value costs a system call of its own.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// The text without its trailing blanks (leading blanks stay).
inline std::string_view without_trailing_blanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The place in the program of a read, write or opening, named by the
// locating line of the run-time error ending.
using Where = std::source_location;

class Channel {
public:
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // The name for messages: the file name as opened, or the console stream.
    const std::string& name() const { return name_; }
    bool is_open() const { return fd_ >= 0; }

    // --- byte input -------------------------------------------------------
    static constexpr int end_of_data = -1;

    int peek(const Where& where) {
        if (in_pos_ == in_len_ && !refill(where)) return end_of_data;
        return static_cast<unsigned char>(in_buf_[in_pos_]);
    }
    int get(const Where& where) {
        const int c = peek(where);
        if (c != end_of_data) ++in_pos_;
        return c;
    }
    // The bytes buffered from the read position on, refilled when none are
    // left; empty at the end of the data. Valid until the next call that
    // reads; advance(n) takes n of them.
    std::string_view buffered(const Where& where) {
        if (in_pos_ == in_len_ && !refill(where)) return {};
        return {in_buf_.data() + in_pos_, in_len_ - in_pos_};
    }
    void advance(std::size_t n) { in_pos_ += n; }
    // Skips the rest of the current record up to and including its line feed.
    void skip_record(const Where& where);
    // Appends to out the bytes before the first one for which stop(byte)
    // holds, or before the end of the data; that byte is not taken.
    template <class Stop>
    void take_until(Stop stop, std::string& out, const Where& where) {
        for (;;) {
            if (in_pos_ == in_len_ && !refill(where)) return;
            const char* begin = in_buf_.data() + in_pos_;
            const char* end = in_buf_.data() + in_len_;
            const char* p = begin;
            while (p != end && !stop(static_cast<unsigned char>(*p))) ++p;
            out.append(begin, p);
            in_pos_ += static_cast<std::size_t>(p - begin);
            if (p != end) return;
        }
    }

    // --- byte output ------------------------------------------------------
    void put(std::string_view bytes, const Where& where);
    void put(char c, const Where& where) {
        if (out_len_ == out_buf_.size()) flush(where);
        start_writing(where);
        out_buf_[out_len_++] = c;
    }
    void put_blanks(int n, const Where& where);
    // Room for n bytes at the end of the output buffer, to be filled by the
    // caller and then committed.
    char* reserve(std::size_t n, const Where& where);
    void commit(std::size_t n) { out_len_ += n; }
    // Ends the record with a carriage return and a line feed.
    void end_record(const Where& where);

    void flush(const Where& where);

protected:
    Channel(std::size_t buffer_size, std::string name, int fd);
    ~Channel() = default;

    bool refill(const Where& where);
    void start_writing(const Where& where) {
        if (!writing_) enter_writing(where);
    }
    virtual void enter_writing(const Where& where);
    virtual void write_out(const char* bytes, std::size_t n, const Where& where);
    void drop_input();

    std::string name_;
    int fd_ = -1;
    std::vector<char> in_buf_;
    std::size_t in_pos_ = 0, in_len_ = 0;
    std::vector<char> out_buf_;
    std::size_t out_len_ = 0;
    bool writing_ = false;
    bool flush_each_record_ = false;
};

// A file of the working directory, opened by name.
class File final : public Channel {
public:
    File();
    ~File();

    // Opens the named file: trailing blanks of name dropped, leading kept;
    // read-write with creation, falling back to read-only and then to
    // write-only; positioned at its start. Failure ends the run.
    void open(std::string_view name, const Where& where = Where::current());
    void rewind(const Where& where = Where::current());
    void close(const Where& where = Where::current());
    // Closes the file with what has been written, ignoring any failure;
    // used by the run-time error ending.
    void close_quietly() noexcept;

    // Whether both name the same file of the file system.
    bool same_file_as(const File& other) const {
        return device_ == other.device_ && inode_ == other.inode_;
    }

private:
    void enter_writing(const Where& where) override;

    unsigned long long device_ = 0, inode_ = 0;
};

// The console streams.
class ConsoleInput final : public Channel {
public:
    ConsoleInput();
};

class ConsoleOutput final : public Channel {
public:
    ConsoleOutput();
    // Shows the code page 737 texts as UTF-8 instead (for a UTF-8 terminal).
    void show_as_utf8(bool on) { as_utf8_ = on; }

private:
    void write_out(const char* bytes, std::size_t n, const Where& where) override;
    bool as_utf8_ = false;
    std::string converted_;
};

ConsoleInput& console_in();
ConsoleOutput& console_out();

}  // namespace records
