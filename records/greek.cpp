/*
 * Converts between bytes of code pages 737 and 1253, Unicode characters and UTF-8. Two 128-entry
 * tables give the character of each upper-half byte. Lookups the other way scan those tables,
 * except for the Greek letters of code page 1253, which use an inverse built at compile time. A
 * second compile-time table folds letter case over all 256 code page 1253 bytes. UTF-8 is written
 * by append_utf8 and read by a decoder that carries a partly read character from one byte to the
 * next, so text can arrive in pieces.
 */
#include "records/greek.hpp"

namespace greek {

namespace {

// Unicode code points of the bytes 0x80 to 0xFF of code page 737.
constexpr char16_t upper_half[128] = {
    0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398,
    0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, 0x03A0,
    0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9,
    0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8,
    0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0,
    0x03C1, 0x03C3, 0x03C2, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03C9, 0x03AC, 0x03AD, 0x03AE, 0x03CA, 0x03AF, 0x03CC, 0x03CD,
    0x03CB, 0x03CE, 0x0386, 0x0388, 0x0389, 0x038A, 0x038C, 0x038E,
    0x038F, 0x00B1, 0x2265, 0x2264, 0x03AA, 0x03AB, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0
};

// Unicode code points of the bytes 0x80 to 0xFF of code page 1253; U+FFFD
// for the bytes it leaves undefined.
constexpr char16_t cp1253_upper_half[128] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0xFFFD, 0x2039, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0xFFFD, 0x203A, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0xFFFD, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7,
    0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F,
    0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397,
    0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F,
    0x03A0, 0x03A1, 0xFFFD, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7,
    0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF,
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7,
    0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF,
    0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7,
    0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0xFFFD,
};

// Kept out of every reverse lookup: the 1253 table uses it for undefined bytes, so matching it
// would hand back one of them.
constexpr char32_t replacement_character = 0xFFFD;

// The Greek letters, which make up most of the names, looked up directly:
// the code page 1253 byte of U+0384 to U+03CE, 0 for those it lacks.
constexpr char32_t greek_first = 0x0384, greek_last = 0x03CE;
// Indexed by character minus greek_first, so U+03B1 sits at 0x03B1 - 0x0384 = 0x2D. Entries stay 0
// where no upper-half byte gives that character, and cp1253_byte turns 0 into '?'.
constexpr auto greek_letters = [] {
    std::array<unsigned char, greek_last - greek_first + 1> bytes{};
    for (int i = 0; i < 128; ++i)
        if (cp1253_upper_half[i] >= greek_first && cp1253_upper_half[i] <= greek_last)
            bytes[cp1253_upper_half[i] - greek_first] = static_cast<unsigned char>(0x80 + i);
    return bytes;
}();

// The capital of each small letter of code page 1253 that has one; 0 for
// every other character.
constexpr char32_t capital_of(char32_t c) {
    // Latin letters shift by 'A' - 'a', so 'q' becomes 'Q'.
    if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
    // Tested before the range below, which would give U+03A2, a code point that neither table
    // holds.
    if (c == 0x03C2) return 0x03A3;  // final sigma
    // Small alpha to omega sit 0x20 above their capitals: U+03B1 gives U+0391.
    if (c >= 0x03B1 && c <= 0x03C9) return c - 0x20;
    switch (c) {
        case 0x03AC: return 0x0386;  // alpha with tonos
        case 0x03AD: return 0x0388;
        case 0x03AE: return 0x0389;
        case 0x03AF: return 0x038A;
        case 0x03CC: return 0x038C;
        case 0x03CD: return 0x038E;
        case 0x03CE: return 0x038F;
        case 0x03CA: return 0x03AA;  // iota with dialytika
        case 0x03CB: return 0x03AB;
        default: return 0;
    }
}

// For every byte, the byte of its capital, found by scanning all 256 bytes at compile time. A byte
// with no capital, or whose capital the code page lacks, maps to itself. For example, 'a' (0x61)
// has the capital 'A', found at 0x41.
constexpr auto folded_bytes = [] {
    std::array<unsigned char, 256> bytes{};
    for (int b = 0; b < 256; ++b) {
        bytes[b] = static_cast<unsigned char>(b);
        const char32_t c = b < 0x80 ? char32_t(b) : char32_t(cp1253_upper_half[b - 0x80]);
        const char32_t capital = capital_of(c);
        if (capital == 0) continue;
        for (int k = 0; k < 256; ++k) {
            const char32_t other = k < 0x80 ? char32_t(k) : char32_t(cp1253_upper_half[k - 0x80]);
            if (other == capital) bytes[b] = static_cast<unsigned char>(k);
        }
    }
    return bytes;
}();

}  // namespace

char cp1253_folded(char byte) {
    return static_cast<char>(folded_bytes[static_cast<unsigned char>(byte)]);
}

char32_t cp737_character(unsigned char byte) {
    // Bytes below 0x80 are their own code point; the table gives the rest.
    return byte < 0x80 ? char32_t{byte} : char32_t{upper_half[byte - 0x80]};
}

char32_t cp1253_character(unsigned char byte) {
    return byte < 0x80 ? char32_t{byte} : char32_t{cp1253_upper_half[byte - 0x80]};
}

char cp1253_byte(char32_t character) {
    if (character < 0x80) return static_cast<char>(character);
    if (character >= greek_first && character <= greek_last) {
        const unsigned char byte = greek_letters[character - greek_first];
        return byte != 0 ? static_cast<char>(byte) : '?';
    }
    // Characters outside the Greek range, such as typographic marks, need a linear scan of the 128
    // entries.
    if (character != replacement_character)
        for (int i = 0; i < 128; ++i)
            if (cp1253_upper_half[i] == character) return static_cast<char>(0x80 + i);
    return '?';
}

char32_t cp1253_name_character(unsigned char byte) {
    const char32_t character = cp1253_character(byte);
    if (character != replacement_character) return character;
    switch (byte) {
        case 0xAA: return 0xF8F9;
        case 0xD2: return 0xF8FA;
        case 0xFF: return 0xF8FB;
        default: return byte;  // 0x81 to 0x9F
    }
}

char cp737_byte(char32_t character) {
    if (character < 0x80) return static_cast<char>(character);
    // A linear scan of the upper half; any character at or above 0x80 that is not among the 128
    // entries gives '?'.
    for (int i = 0; i < 128; ++i)
        if (upper_half[i] == character) return static_cast<char>(0x80 + i);
    return '?';
}

void append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    if (cp < 0x800) {
        // Two-byte form: U+03B1 gives 0xC0 | 0x0E = 0xCE here and 0x80 | 0x31 = 0xB1 below.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    }
    // Every multibyte form ends with the low six bits of the character; no check is made here for
    // surrogates or values past U+10FFFF.
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

void append_cp737_as_utf8(std::string_view cp737, std::string& out) {
    // Every table entry fits in char16_t, so each input byte yields at most three UTF-8 bytes.
    for (const char c : cp737) append_utf8(cp737_character(static_cast<unsigned char>(c)), out);
}

int Utf8Decoder::feed(unsigned char byte, char32_t* out) {
    int count = 0;
    // Mid-character: only a byte within the range set by the lead byte continues the character.
    if (missing_ > 0) {
        if (byte >= low_ && byte <= high_) {
            character_ = character_ << 6 | (byte & 0x3F);
            // Only the first continuation byte has a narrowed range; later ones take the full 0x80
            // to 0xBF.
            low_ = 0x80;
            high_ = 0xBF;
            if (--missing_ == 0) out[count++] = character_;
            return count;
        }
        // Broken off: one replacement for the bytes so far; this byte
        // starts afresh.
        missing_ = 0;
        low_ = 0x80;
        high_ = 0xBF;
        // For E0 followed by 80: E0 narrows the range to A0..BF, and 80 falls below it, so U+FFFD
        // goes out here. Read afresh, 80 is a stray byte and gives a second U+FFFD, so feed
        // returns 2.
        out[count++] = replacement;
    }
    // The lead byte sets the range of the byte after it, so that overlong
    // forms, surrogates and characters beyond U+10FFFF break off there.
    if (byte < 0x80) {
        out[count++] = byte;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        missing_ = 1;
        character_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        missing_ = 2;
        character_ = byte & 0x0F;
        if (byte == 0xE0) low_ = 0xA0;
        if (byte == 0xED) high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        missing_ = 3;
        character_ = byte & 0x07;
        if (byte == 0xF0) low_ = 0x90;
        if (byte == 0xF4) high_ = 0x8F;
    } else {
        out[count++] = replacement;
    }
    return count;
}

int Utf8Decoder::finish(char32_t* out) {
    if (missing_ == 0) return 0;
    // The state is reset, so the same decoder can read another text.
    missing_ = 0;
    low_ = 0x80;
    high_ = 0xBF;
    *out = replacement;
    return 1;
}

std::u32string utf8_characters(std::string_view utf8) {
    std::u32string characters;
    Utf8Decoder decoder;
    // Two slots, the most that feed can return.
    char32_t got[2];
    for (const char c : utf8) characters.append(got, static_cast<std::size_t>(decoder.feed(static_cast<unsigned char>(c), got)));
    // A character left incomplete at the end adds one U+FFFD.
    characters.append(got, static_cast<std::size_t>(decoder.finish(got)));
    return characters;
}

}  // namespace greek
