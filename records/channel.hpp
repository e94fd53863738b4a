// Byte channels: the console streams and the files of a run, each with one
// large buffer, so that no record or value costs a system call of its own.
#pragma once

#include <cstddef>
#include <string>
#include <memory>
#include <string_view>

#include "records/platform.hpp"

namespace records {

// The text without its trailing blanks (leading blanks stay).
inline std::string_view without_trailing_blanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The place in the program of a read, write or opening, named by the
// locating line of the run-time error ending. Taken as a default argument,
// Where::current() is the place of the call. (The compiler built-ins serve
// every compiler the program is built with, std::source_location not yet.)
class Where {
public:
    static constexpr Where current(const char* file = __builtin_FILE(),
                                   unsigned line = __builtin_LINE()) {
        return Where(file, line);
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

private:
    constexpr Where(const char* file, unsigned line) : file_(file), line_(line) {}
    const char* file_;
    unsigned line_;
};

// A byte buffer of fixed size, left uninitialised: only the bytes that are
// filled are ever touched, so a small file costs no more than its bytes.
class Buffer {
public:
    explicit Buffer(std::size_t size) : bytes_(new char[size]), size_(size) {}
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    char& operator[](std::size_t i) { return bytes_[i]; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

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
    // Room for n bytes at the end of the output buffer (n at most
    // output_capacity()), to be filled by the caller and then committed.
    char* reserve(std::size_t n, const Where& where);
    void commit(std::size_t n) { out_len_ += n; }
    std::size_t output_capacity() const { return out_buf_.size(); }
    // Commits n reserved bytes that hold one whole record, which the caller
    // ended with a carriage return and a line feed, as end_record would.
    void commit_record(std::size_t n, const Where& where) {
        out_len_ += n;
        if (flush_each_record_) flush(where);
    }
    // Ends the record with a carriage return and a line feed.
    void end_record(const Where& where);

    void flush(const Where& where);

    // Forgets the input read ahead and not yet taken: for a harness that
    // gives the console new input between runs in one process.
    void discard_input() { drop_input(); }

protected:
    Channel(std::size_t buffer_size, std::string name, int fd);
    ~Channel() = default;

    bool refill(const Where& where);
    // Reads up to n bytes; 0 at the end of the data, -1 with errno set.
    virtual long read_in(char* bytes, std::size_t n);
    void start_writing(const Where& where) {
        if (!writing_) enter_writing(where);
    }
    virtual void enter_writing(const Where& where);
    virtual void write_out(const char* bytes, std::size_t n, const Where& where);
    void drop_input();

    std::string name_;
    int fd_ = -1;
    Buffer in_buf_;
    std::size_t in_pos_ = 0, in_len_ = 0;
    Buffer out_buf_;
    std::size_t out_len_ = 0;
    bool writing_ = false;
    bool flush_each_record_ = false;
};

// What the reader of a file takes in place of the file's own bytes: the
// file's bytes turned into others as they are read, for files whose form
// differs from the one the program reads (File::translate_input).
class InputTranslation {
public:
    // The file's own bytes.
    class Source {
    public:
        // Reads up to n bytes; 0 at the end of the file, -1 with errno set.
        virtual long read(char* bytes, std::size_t n) = 0;

    protected:
        ~Source() = default;
    };

    // Puts up to n translated bytes into bytes, taking the file's bytes from
    // source as needed. Returns how many: at least one before the end of the
    // translation, 0 at its end, -1 with errno set when source fails.
    virtual long read(Source& source, char* bytes, std::size_t n) = 0;
    // The file has been rewound: the translation starts again with the
    // file's first byte.
    virtual void restart() = 0;

protected:
    ~InputTranslation() = default;
};

// A file of the working directory, opened by name.
class File final : public Channel {
public:
    File();
    // A file still open is closed with what was written to it.
    ~File();

    // Opens the named file: trailing blanks of name dropped, leading kept;
    // read-write with creation, falling back to read-only and then to
    // write-only; positioned at its start. Failure ends the run, and so does
    // a file that is already open or that is the run's data file. The name's
    // bytes are code page 1253, as the names from the data file are.
    void open(std::string_view name, const Where& where = Where::current());
    void open(std::string_view name, NameCode code, const Where& where = Where::current());
    // Opens the run's data file by the name typed at the console (code page
    // 737 bytes). While this object lives, no other opening reaches that
    // file by any name, so that no output of the run overwrites the data.
    void open_data_file(std::string_view typed_name, const Where& where = Where::current());
    // Opens the run's data file by the name the file system knows it by (as
    // named on the command line, or as typed at the console), as it is kept
    // from the other openings: an existing file, for reading only, never
    // created. shown is the name for messages (code page 737 bytes).
    void open_data_file(const std::filesystem::path& path, std::string_view shown,
                        const Where& where = Where::current());
    void rewind(const Where& where = Where::current());
    // From the next read on, the file is read through translation (nullptr:
    // its own bytes again), until it is closed or opened anew. The rewind
    // restarts the translation. A file read through a translation is only
    // read, never written: its reading position counts translated bytes.
    void translate_input(InputTranslation* translation) { translation_ = translation; }
    void close(const Where& where = Where::current());
    // Closes the file with what has been written, ignoring any failure;
    // used by the run-time error ending. A file opened by open_replacing is
    // removed instead: the file it was to replace stays as it was.
    void close_quietly() noexcept;

    // A file written whole under a temporary name and put in place of the
    // file `name` only when complete, so that no failure leaves a part of it
    // under that name. `name` is refused as open() refuses it (the data
    // file, a file already open) before anything is written; then the file
    // `temporary` is opened as open() opens it. close_replacing() closes it
    // and gives it the name `name`, ending the run if that fails (the old
    // file held open by another program on Windows), with the temporary file
    // removed. Names are code page 1253.
    void open_replacing(std::string_view name, std::string_view temporary,
                        const Where& where = Where::current());
    void close_replacing(const Where& where = Where::current());
    // As close_replacing, but where the file cannot take the name the run
    // goes on: the temporary file is removed and the reason is returned (in
    // the words of the run-time error's message, replacing_message); empty
    // when the file took it.
    std::string close_replacing_or_why(const Where& where = Where::current());

    // Whether both name the same file of the file system.
    bool same_file_as(const File& other) const { return identity_ == other.identity_; }
    const platform::FileIdentity& identity() const { return identity_; }

private:
    // Opens the file that the file system knows by native (name_ set
    // already; nullptr: a name that cannot be handed over, refused).
    enum class Openings { with_fallbacks, existing_for_reading };
    void open_native(const std::filesystem::path* native, Openings openings, const Where& where);
    long read_in(char* bytes, std::size_t n) override;
    void enter_writing(const Where& where) override;

    // Ends the run if the file that name names is the data file or a file
    // already open.
    void refuse_as_output(const std::string& name, platform::FileIdentity identity,
                          const Where& where) const;

    InputTranslation* translation_ = nullptr;
    platform::FileIdentity identity_;
    bool read_only_ = false;  // reached through the read-only fallback
    std::string replaces_;    // open_replacing: the name the file is to take
};

// The console streams.
class ConsoleInput final : public Channel {
public:
    ConsoleInput();
    // Reads typed text from a terminal as code page 737 bytes (a Windows
    // console window) instead of reading bytes.
    void take_typed_text(bool on) { typed_text_ = on; }

private:
    long read_in(char* bytes, std::size_t n) override;
    bool typed_text_ = false;
};

class ConsoleOutput final : public Channel {
public:
    ConsoleOutput();
    // Shows the code page 737 texts as the characters they stand for, on a
    // terminal that shows text rather than bytes.
    void show_as_text(bool on) { as_text_ = on; }

private:
    void write_out(const char* bytes, std::size_t n, const Where& where) override;
    bool as_text_ = false;
};

ConsoleInput& console_in();
ConsoleOutput& console_out();

// The message of the run-time error ending when a file cannot take the name
// of the file it was written to replace: why, for the file of that name.
std::string replacing_message(std::string_view name, std::string_view why);

// The console as a Greek user sees it: where output shows text (a console
// window on Windows; on Linux a UTF-8 locale, for the dialogue only on a
// terminal: platform::output_shows_text) the texts appear as Greek letters,
// and text typed at a terminal that gives text (a Windows console window, a
// UTF-8 terminal on Linux) becomes code page 737 bytes. Anything else
// receives and gives the code page 737 bytes themselves.
void use_text_terminals(bool dialogue);

}  // namespace records
