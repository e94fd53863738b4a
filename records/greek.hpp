// The system's Greek texts. They stand in the source as UTF-8, readable, and
// are encoded at compile time to the two code pages the program speaks: code
// page 737 for the console and code page 1253 for the report files.
//
//   greek::console<"ΔΩΣΤΕ ...">   bytes of code page 737
//   greek::report<"Στοιχείο">     bytes of code page 1253
//
// A character that the code page lacks stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace greek {

namespace detail {

struct Mapping {
    char32_t code_point;
    std::uint8_t cp737;   // 0: not in code page 737
    std::uint8_t cp1253;  // 0: not in code page 1253
};

// The Greek block of Unicode as the two code pages hold it.
inline constexpr Mapping greek_block[] = {
    {0x0384, 0x00, 0xB4}, {0x0385, 0x00, 0xA1}, {0x0386, 0xEA, 0xA2}, {0x0388, 0xEB, 0xB8},
    {0x0389, 0xEC, 0xB9}, {0x038A, 0xED, 0xBA}, {0x038C, 0xEE, 0xBC}, {0x038E, 0xEF, 0xBE},
    {0x038F, 0xF0, 0xBF}, {0x0390, 0x00, 0xC0}, {0x0391, 0x80, 0xC1}, {0x0392, 0x81, 0xC2},
    {0x0393, 0x82, 0xC3}, {0x0394, 0x83, 0xC4}, {0x0395, 0x84, 0xC5}, {0x0396, 0x85, 0xC6},
    {0x0397, 0x86, 0xC7}, {0x0398, 0x87, 0xC8}, {0x0399, 0x88, 0xC9}, {0x039A, 0x89, 0xCA},
    {0x039B, 0x8A, 0xCB}, {0x039C, 0x8B, 0xCC}, {0x039D, 0x8C, 0xCD}, {0x039E, 0x8D, 0xCE},
    {0x039F, 0x8E, 0xCF}, {0x03A0, 0x8F, 0xD0}, {0x03A1, 0x90, 0xD1}, {0x03A3, 0x91, 0xD3},
    {0x03A4, 0x92, 0xD4}, {0x03A5, 0x93, 0xD5}, {0x03A6, 0x94, 0xD6}, {0x03A7, 0x95, 0xD7},
    {0x03A8, 0x96, 0xD8}, {0x03A9, 0x97, 0xD9}, {0x03AA, 0xF4, 0xDA}, {0x03AB, 0xF5, 0xDB},
    {0x03AC, 0xE1, 0xDC}, {0x03AD, 0xE2, 0xDD}, {0x03AE, 0xE3, 0xDE}, {0x03AF, 0xE5, 0xDF},
    {0x03B0, 0x00, 0xE0}, {0x03B1, 0x98, 0xE1}, {0x03B2, 0x99, 0xE2}, {0x03B3, 0x9A, 0xE3},
    {0x03B4, 0x9B, 0xE4}, {0x03B5, 0x9C, 0xE5}, {0x03B6, 0x9D, 0xE6}, {0x03B7, 0x9E, 0xE7},
    {0x03B8, 0x9F, 0xE8}, {0x03B9, 0xA0, 0xE9}, {0x03BA, 0xA1, 0xEA}, {0x03BB, 0xA2, 0xEB},
    {0x03BC, 0xA3, 0xEC}, {0x03BD, 0xA4, 0xED}, {0x03BE, 0xA5, 0xEE}, {0x03BF, 0xA6, 0xEF},
    {0x03C0, 0xA7, 0xF0}, {0x03C1, 0xA8, 0xF1}, {0x03C2, 0xAA, 0xF2}, {0x03C3, 0xA9, 0xF3},
    {0x03C4, 0xAB, 0xF4}, {0x03C5, 0xAC, 0xF5}, {0x03C6, 0xAD, 0xF6}, {0x03C7, 0xAE, 0xF7},
    {0x03C8, 0xAF, 0xF8}, {0x03C9, 0xE0, 0xF9}, {0x03CA, 0xE4, 0xFA}, {0x03CB, 0xE8, 0xFB},
    {0x03CC, 0xE6, 0xFC}, {0x03CD, 0xE7, 0xFD}, {0x03CE, 0xE9, 0xFE}
};

enum class CodePage { cp737, cp1253 };

// Decodes one UTF-8 sequence starting at text[i]; advances i.
constexpr char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0 && i + 1 < text.size()) {
        const char32_t cp = (char32_t(lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
        i += 2;
        return cp;
    }
    throw "only ASCII and two-byte UTF-8 sequences occur in the Greek texts";
}

constexpr std::uint8_t encode_one(char32_t cp, CodePage page) {
    if (cp < 0x80) return static_cast<std::uint8_t>(cp);
    for (const Mapping& m : greek_block) {
        if (m.code_point != cp) continue;
        const std::uint8_t b = page == CodePage::cp737 ? m.cp737 : m.cp1253;
        if (b != 0) return b;
    }
    throw "character missing from the code page";
}

constexpr std::size_t code_points(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) next_code_point(text, i);
    return n;
}

template <std::size_t N>
struct Utf8 {
    char bytes[N]{};
    consteval Utf8(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
    consteval std::string_view view() const { return {bytes, N - 1}; }
};

template <Utf8 S, CodePage P>
struct Encoded {
    static constexpr std::size_t size = code_points(S.view());
    static constexpr std::array<char, size + 1> bytes = [] {
        std::array<char, size + 1> out{};
        std::string_view text = S.view();
        std::size_t i = 0;
        for (std::size_t k = 0; k < size; ++k)
            out[k] = static_cast<char>(encode_one(next_code_point(text, i), P));
        return out;
    }();
    static constexpr std::string_view view{bytes.data(), size};
};

}  // namespace detail

// A console text: code page 737 bytes.
template <detail::Utf8 S>
inline constexpr std::string_view console = detail::Encoded<S, detail::CodePage::cp737>::view;

// A report text: code page 1253 bytes.
template <detail::Utf8 S>
inline constexpr std::string_view report = detail::Encoded<S, detail::CodePage::cp1253>::view;

// Appends the UTF-8 form of code page 737 bytes to out, for showing console
// texts on a terminal that expects UTF-8.
void append_cp737_as_utf8(std::string_view cp737, std::string& out);

// The Unicode character that a byte stands for: in code page 737, which
// defines every byte, or in code page 1253, where the bytes it leaves
// undefined give U+FFFD, the replacement character.
char32_t cp737_character(unsigned char byte);
char32_t cp1253_character(unsigned char byte);

// The code page 1253 byte of a Unicode character: '?' for a character that
// the code page lacks.
char cp1253_byte(char32_t character);

// The character by which Windows names a file for a code page 1253 byte:
// cp1253_character, and for the bytes that the code page leaves undefined
// the characters Windows gives them (U+0080 to U+009F, U+F8F9 to U+F8FB),
// so that every byte stands for a character of its own.
char32_t cp1253_name_character(unsigned char byte);

// The code page 737 byte of a Unicode character: '?' for a character that
// the code page lacks.
char cp737_byte(char32_t character);

// Appends the UTF-8 form of a character to out.
void append_utf8(char32_t character, std::string& out);

// UTF-8 read byte by byte into characters. An ill-formed part (a stray or
// impossible byte, or a character broken off by a byte that cannot follow,
// which is then read afresh) gives U+FFFD, the replacement character.
class Utf8Decoder {
public:
    static constexpr char32_t replacement = 0xFFFD;

    // Takes the next byte; puts the characters it completes into out (room
    // for two) and returns how many: 0, 1 or 2.
    int feed(unsigned char byte, char32_t* out);
    // The text ends: a character begun and not completed gives U+FFFD
    // (returns 1).
    int finish(char32_t* out);

private:
    char32_t character_ = 0;
    int missing_ = 0;  // continuation bytes still due
    unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next one
};

// The characters of a UTF-8 text, U+FFFD for each ill-formed part.
std::u32string utf8_characters(std::string_view utf8);

// A code page 1253 byte in one letter case, for comparing names as a file
// system that ignores letter case compares them, the same on every
// platform: the Latin letters a to z and the small Greek letters become
// capitals (final sigma becomes sigma, an accented small letter its accented
// capital); every other byte stays as it is.
char cp1253_folded(char byte);

}  // namespace greek
