// The operating system on Windows: file names are UTF-16 text, so name bytes
// are read in their code page; the C run-time would translate line ends in
// its default text mode, so every descriptor is binary; a console window is
// written and read as UTF-16 text, whatever its code page.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "records/platform.hpp"

namespace records::platform {

namespace {

constexpr UINT console_code_page = 737;
constexpr UINT report_code_page = 1253;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool is_console(int fd) {
    const HANDLE handle = handle_of(fd);
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The C run-time transfers at most INT_MAX bytes a call.
unsigned int chunk(std::size_t n) { return static_cast<unsigned int>(std::min<std::size_t>(n, INT_MAX)); }

// The UTF-16 text of single-byte code page bytes: one unit per byte.
std::wstring text_of(const char* bytes, std::size_t n, UINT code_page) {
    std::wstring wide(n, L'\0');
    if (n == 0) return wide;
    const int units = ::MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(n), wide.data(),
                                            static_cast<int>(n));
    wide.resize(static_cast<std::size_t>(std::max(units, 0)));
    return wide;
}

// The first line typed in a console window: the data file's name. Code page
// 737 lacks letters that Windows file names hold (ΐ and ΰ, a Latin ü), which
// reach the program's bytes as '?'; the line's characters are kept as typed,
// each with the byte it became, so that the name opens the file Windows
// knows by it.
class TypedName {
public:
    // Takes the typed text that follows the text of the earlier calls.
    void take(const wchar_t* typed, std::size_t units) {
        for (std::size_t i = 0; i < units && !complete_; ++i) {
            const wchar_t unit = typed[i];
            if (unit == L'\n') {
                complete_ = true;
            } else if (unit == L'\r') {
                // the line end's carriage return
            } else if (IS_LOW_SURROGATE(unit) && characters_ > 0 && IS_HIGH_SURROGATE(text_.back())) {
                // the second half of a character beyond 16 bits
                text_ += unit;
                ends_[characters_ - 1] = text_.size();
            } else if (characters_ < max_characters) {
                text_ += unit;
                bytes_ += byte_of(unit);
                ends_[characters_++] = text_.size();
            }
        }
    }

    // The typed text of a name, if its bytes are those of the line's first
    // characters.
    bool typed_text(std::string_view name, std::wstring& text) const {
        if (name.empty() || name.size() > bytes_.size() || bytes_.compare(0, name.size(), name) != 0)
            return false;
        text.assign(text_, 0, ends_[name.size() - 1]);
        return true;
    }

private:
    // As read_typed turns a character into a byte.
    static char byte_of(wchar_t unit) {
        char byte = '?';
        return ::WideCharToMultiByte(console_code_page, 0, &unit, 1, &byte, 1, "?", nullptr) == 1 ? byte : '?';
    }

    static constexpr std::size_t max_characters = 256;  // more than any name field
    std::wstring text_;
    std::string bytes_;                        // a byte per character
    std::size_t ends_[max_characters] = {};    // where each character ends in text_
    std::size_t characters_ = 0;
    bool complete_ = false;
};

TypedName typed_name;

}  // namespace

void detail::binary_standard_streams() {
    for (const int fd : {standard_input, standard_output, standard_error}) ::_setmode(fd, _O_BINARY);
}

std::filesystem::path native_name(std::string_view bytes, NameCode code) {
    if (std::wstring typed; code == NameCode::cp737 && typed_name.typed_text(bytes, typed)) return typed;
    return text_of(bytes.data(), bytes.size(), code == NameCode::cp737 ? console_code_page : report_code_page);
}

int open(const std::filesystem::path& name, Access access) {
    int flags = _O_BINARY | _O_NOINHERIT;
    switch (access) {
        case Access::read_write: flags |= _O_RDWR | _O_CREAT; break;
        case Access::read_only: flags |= _O_RDONLY; break;
        case Access::write_only: flags |= _O_WRONLY | _O_CREAT; break;
    }
    return ::_wopen(name.c_str(), flags, _S_IREAD | _S_IWRITE);
}

long read(int fd, char* bytes, std::size_t n) { return ::_read(fd, bytes, chunk(n)); }

long write(int fd, const char* bytes, std::size_t n) { return ::_write(fd, bytes, chunk(n)); }

long long seek(int fd, long long offset, int whence) { return ::_lseeki64(fd, offset, whence); }

int truncate(int fd, long long size) {
    const errno_t err = ::_chsize_s(fd, size);
    if (err == 0) return 0;
    errno = err;
    return -1;
}

int close(int fd) { return ::_close(fd); }

namespace {

// The C run-time's errno for the reason a file call of Windows failed.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_WRITE_PROTECT: return EROFS;
        default: return EACCES;  // refused: held open, read-only, no permission
    }
}

}  // namespace

int replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return 0;
    errno = errno_of(::GetLastError());
    return -1;
}

int remove(const std::filesystem::path& name) {
    if (::DeleteFileW(name.c_str()) != 0) return 0;
    errno = errno_of(::GetLastError());
    return -1;
}

namespace {

FileIdentity identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || ::GetFileInformationByHandle(handle, &info) == 0) return {};
    return {info.dwVolumeSerialNumber,
            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}

}  // namespace

FileIdentity identity(int fd) { return identity_of(handle_of(fd)); }

FileIdentity identity(const std::filesystem::path& name) {
    // Opened for no access at all: a file that another program holds open is
    // still reached.
    const HANDLE handle = ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const FileIdentity found = identity_of(handle);
    ::CloseHandle(handle);
    return found;
}

bool output_is_text_terminal() { return is_console(standard_output); }

bool output_is_terminal() { return is_console(standard_output); }

long show_on_terminal(const char* cp737, std::size_t n) {
    const std::wstring wide = text_of(cp737, n, console_code_page);
    const HANDLE handle = handle_of(standard_output);
    for (std::size_t shown = 0; shown < wide.size();) {
        DWORD done = 0;
        const auto units = static_cast<DWORD>(std::min<std::size_t>(wide.size() - shown, 8192));
        if (::WriteConsoleW(handle, wide.data() + shown, units, &done, nullptr) == 0 || done == 0) {
            errno = EIO;
            return -1;
        }
        shown += done;
    }
    return static_cast<long>(n);
}

bool input_is_text_terminal() { return is_console(standard_input); }

long read_typed(char* cp737, std::size_t n) {
    std::wstring typed(std::min<std::size_t>(n, 4096), L'\0');
    DWORD units = 0;
    if (::ReadConsoleW(handle_of(standard_input), typed.data(), static_cast<DWORD>(typed.size()), &units,
                       nullptr) == 0) {
        errno = EIO;
        return -1;
    }
    // Ctrl+Z at the start of a line ends console input, as everywhere on
    // Windows.
    if (units == 0 || typed[0] == L'\x1A') return 0;
    typed_name.take(typed.data(), units);
    // A character that code page 737 lacks becomes a question mark, which no
    // file name holds.
    return ::WideCharToMultiByte(console_code_page, 0, typed.data(), static_cast<int>(units), cp737,
                                 static_cast<int>(std::min<std::size_t>(n, INT_MAX)), "?", nullptr);
}

void hold_console_window(std::string_view cp737_line) {
    DWORD processes[2];
    if (!holds_console_window(is_console(standard_input), is_console(standard_output),
                              ::GetConsoleProcessList(processes, 2)))
        return;
    // Lines typed ahead do not count: the user answers the line shown.
    const HANDLE input = handle_of(standard_input);
    ::FlushConsoleInputBuffer(input);
    std::string shown = "\r\n";
    shown += cp737_line;
    shown += "\r\n";
    if (show_on_terminal(shown.data(), shown.size()) < 0) return;
    wchar_t typed[256];
    DWORD units = 0;
    while (::ReadConsoleW(input, typed, 256, &units, nullptr) != 0 && units > 0)
        if (std::find(typed, typed + units, L'\n') != typed + units) return;
}

}  // namespace records::platform
