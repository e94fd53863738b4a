// The operating system on Windows: file names are UTF-16 text, so name bytes
// are read in their code page; the C run-time would translate line ends in
// its default text mode, so every descriptor is binary; a console window is
// written and read as UTF-16 text, whatever its code page.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <iterator>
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

// As read_typed turns a character into a byte.
char byte_of(wchar_t unit) {
    char byte = '?';
    return ::WideCharToMultiByte(console_code_page, 0, &unit, 1, &byte, 1, "?", nullptr) == 1 ? byte : '?';
}

// Hands the typed text's characters and line ends to the typed lines.
void take_typed(const wchar_t* typed, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i) {
        const wchar_t unit = typed[i];
        if (unit == L'\n') {
            detail::end_typed_line();
            continue;
        }
        if (unit == L'\r') continue;  // the line end's carriage return
        // A character beyond 16 bits is two units.
        const std::size_t n = IS_HIGH_SURROGATE(unit) && i + 1 < units && IS_LOW_SURROGATE(typed[i + 1]) ? 2 : 1;
        detail::take_typed_character(std::wstring_view(typed + i, n), byte_of(unit));
        i += n - 1;
    }
}

// An argument as the command line of a new process holds it, so that the C
// run-time's splitting gives it back whole: in double quotes, a quote inside
// escaped by a backslash, and the backslashes before a quote or before the
// closing quote doubled.
void append_argument(const std::wstring& argument, std::wstring& command) {
    command += L' ';
    command += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        command.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        command += c;
    }
    command.append(2 * backslashes, L'\\');
    command += L'"';
}

// This program's own file.
std::wstring own_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

void detail::binary_standard_streams() {
    for (const int fd : {standard_input, standard_output, standard_error}) ::_setmode(fd, _O_BINARY);
}

std::filesystem::path native_name(std::string_view bytes, NameCode code) {
    return text_of(bytes.data(), bytes.size(), code == NameCode::cp737 ? console_code_page : report_code_page);
}

std::u32string characters(const std::filesystem::path& name) {
    const std::wstring& units = name.native();
    std::u32string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const wchar_t unit = units[i];
        if (IS_HIGH_SURROGATE(unit) && i + 1 < units.size() && IS_LOW_SURROGATE(units[i + 1])) {
            out += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out += IS_HIGH_SURROGATE(unit) || IS_LOW_SURROGATE(unit) ? char32_t{0xFFFD} : static_cast<char32_t>(unit);
        }
    }
    return out;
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

int replaceable(const std::filesystem::path& name) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : errno_of(error);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
    // Replacing a file deletes it: a program that holds it open without
    // sharing its deletion (a spreadsheet) keeps it from being replaced.
    const HANDLE handle = ::CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return errno_of(::GetLastError());
    ::CloseHandle(handle);
    return 0;
}

int takes_files(const std::filesystem::path& folder) {
    // The folder opened for adding a file is checked against its permissions.
    const HANDLE handle = ::CreateFileW(folder.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return errno_of(::GetLastError());
    DWORD flags = 0;
    const BOOL known = ::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0);
    ::CloseHandle(handle);
    return known != 0 && (flags & FILE_READ_ONLY_VOLUME) != 0 ? EROFS : 0;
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

bool output_shows_text(bool) { return is_console(standard_output); }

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
    take_typed(typed.data(), units);
    // A character that code page 737 lacks becomes a question mark, which no
    // file name holds.
    return ::WideCharToMultiByte(console_code_page, 0, typed.data(), static_cast<int>(units), cp737,
                                 static_cast<int>(std::min<std::size_t>(n, INT_MAX)), "?", nullptr);
}

bool console_window_is_own() {
    DWORD processes[2];
    return holds_console_window(is_console(standard_input), is_console(standard_output),
                                ::GetConsoleProcessList(processes, 2));
}

void hold_console_window(std::string_view cp737_line) {
    if (!console_window_is_own()) return;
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

void open_in_default_program(const std::filesystem::path& file) {
    ::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::vector<std::filesystem::path> arguments(int, char**) {
    std::vector<std::filesystem::path> all;
    int count = 0;
    wchar_t** const list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (list == nullptr) return all;
    for (int i = 1; i < count; ++i) all.emplace_back(list[i]);
    ::LocalFree(list);
    return all;
}

std::vector<std::filesystem::path> expand_wildcards(const std::filesystem::path& argument) {
    const std::wstring pattern = argument.filename().native();
    if (pattern.find_first_of(L"*?") == std::wstring::npos) return {argument};
    std::vector<std::filesystem::path> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(argument.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                             nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
        } while (::FindNextFileW(search, &found) != 0);
        ::FindClose(search);
    }
    if (names.empty()) return {argument};
    std::sort(names.begin(), names.end());
    for (std::filesystem::path& name : names) name = argument.parent_path() / name;
    return names;
}

bool same_name(const std::filesystem::path& a, const std::filesystem::path& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

int run_program(const std::filesystem::path& program, const std::vector<std::filesystem::path>& arguments,
                std::string* trouble) {
    std::wstring command = L"\"" + program.native() + L"\"";
    for (const std::filesystem::path& argument : arguments) append_argument(argument.native(), command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handle_of(standard_input);
    startup.hStdOutput = handle_of(standard_output);
    startup.hStdError = handle_of(standard_error);
    // Wine now and then fails to bring a new process into being while others
    // run beside it: CreateProcessW fails with ERROR_INTERNAL_ERROR, the
    // error Wine gives when the new process ends before its start-up is
    // complete, so the program never ran. Such a start is tried again, at
    // most twice; every other failure counts at once.
    for (int attempt = 1;; ++attempt) {
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &process) != 0) {
            DWORD status = 0;
            ::WaitForSingleObject(process.hProcess, INFINITE);
            const BOOL known = ::GetExitCodeProcess(process.hProcess, &status);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
            return known != 0 ? static_cast<int>(status) : -1;
        }
        const DWORD error = ::GetLastError();
        if (trouble != nullptr)
            *trouble += "start " + std::to_string(attempt) + " of " + program.string() + " failed: error " +
                        std::to_string(error) + "\n";
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) return -1;
        ::Sleep(100);
    }
}

namespace {

// The name of the child run's variable as wide characters.
const std::wstring& child_variable() {
    static const std::wstring name(std::begin(detail::child_run_variable), std::end(detail::child_run_variable) - 1);
    return name;
}

// The handle of a child run's channel, nullptr in any other process.
HANDLE child_channel() {
    static const HANDLE handle = [] {
        wchar_t value[32];
        const DWORD n = ::GetEnvironmentVariableW(child_variable().c_str(), value, 32);
        if (n == 0 || n >= 32) return HANDLE{nullptr};
        unsigned long long number = 0;
        for (DWORD i = 0; i < n; ++i) {
            if (value[i] < L'0' || value[i] > L'9') return HANDLE{nullptr};
            number = number * 10 + static_cast<unsigned>(value[i] - L'0');
        }
        const HANDLE channel = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(number));
        return ::GetFileType(channel) == FILE_TYPE_PIPE ? channel : HANDLE{nullptr};
    }();
    return handle;
}

}  // namespace

int run_child(const std::vector<std::filesystem::path>& arguments, std::string& told) {
    told.clear();
    const std::wstring program = own_path();
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (program.empty() || ::CreatePipe(&read_end, &write_end, &inherited, 0) == 0) return -1;
    // The child inherits the end it writes, and the environment that names
    // it; this process starts one child at a time.
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    ::SetEnvironmentVariableW(child_variable().c_str(),
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(write_end)).c_str());
    const int status = run_program(program, arguments);
    ::SetEnvironmentVariableW(child_variable().c_str(), nullptr);
    ::CloseHandle(write_end);
    // The child has ended: what it told is all in the channel.
    char bytes[512];
    DWORD got = 0;
    while (::ReadFile(read_end, bytes, sizeof bytes, &got, nullptr) != 0 && got > 0) told.append(bytes, got);
    ::CloseHandle(read_end);
    return status;
}

bool is_child_run() { return child_channel() != nullptr; }

void tell_parent(std::string_view words) {
    const HANDLE channel = child_channel();
    while (channel != nullptr && !words.empty()) {
        DWORD done = 0;
        if (::WriteFile(channel, words.data(), static_cast<DWORD>(words.size()), &done, nullptr) == 0 || done == 0)
            return;
        words.remove_prefix(done);
    }
}

}  // namespace records::platform
