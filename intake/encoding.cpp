/*
 * Tells a data file's form from its first bytes, and decodes its text as a reading layer.
 * Decoding::read calls produce, which first hands over any byte that unread held back, then the
 * file's own bytes or the UTF-8 that produce_utf16 makes. produce_utf16 keeps the file bytes it
 * has not yet turned in raw_, and keeps in pending_ (which emit fills) the UTF-8 of a character
 * that did not fit. All this state carries across calls, so set or restart must come before
 * reading a file from its start.
 */
#include "intake/encoding.hpp"

#include <cstdint>

#include "records/greek.hpp"

namespace intake {

namespace {

constexpr char ctrl_z = 0x1A;

bool starts_with(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

Workbook workbook_of(std::string_view first_bytes) {
    if (starts_with(first_bytes, std::string_view("PK\x03\x04", 4))) return Workbook::zip;
    if (starts_with(first_bytes, "\xD0\xCF\x11\xE0")) return Workbook::ole2;
    return Workbook::none;
}

Encoding encoding_of(std::string_view first_bytes) {
    if (starts_with(first_bytes, "\xFF\xFE")) return Encoding::utf16le;
    if (starts_with(first_bytes, "\xFE\xFF")) return Encoding::utf16be;
    return Encoding::bytes;
}

bool is_utf8_beyond_ascii(std::string_view text) {
    bool beyond = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        beyond = true;
        int follow;
        // Only the first continuation byte gets a narrower range, and only after four lead bytes:
        // E0 and F0 shut out overlong forms, ED shuts out surrogates, and F4 shuts out code points
        // past U+10FFFF. The loop then widens the range back to 80..BF.
        unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Leads 80 to C1 (a continuation byte, or an overlong two-byte form) and F5 to FF
            // never start well-formed UTF-8.
            return false;
        }
        // The lead needs follow more bytes after it. With C3 as the last byte, size - i is 1,
        // which is not above follow 1, so the sequence is cut off.
        if (text.size() - i <= static_cast<std::size_t>(follow)) return false;
        for (int k = 1; k <= follow; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if (b < low || b > high) return false;
            low = 0x80;
            high = 0xBF;
        }
        i += static_cast<std::size_t>(follow) + 1;
    }
    // Empty text, and text of ASCII alone, give false. C3 A9 gives true.
    return beyond;
}

void Decoding::set(Encoding encoding) {
    encoding_ = encoding;
    restart();
}

void Decoding::restart() {
    unread_ = -1;
    raw_pos_ = raw_len_ = 0;
    high_surrogate_ = 0;
    pending_pos_ = pending_len_ = 0;
    ended_ = false;
}

long Decoding::read(records::InputTranslation::Source& file, char* out, std::size_t n) {
    const long got = produce(file, out, n);
    // Only a Ctrl-Z that is the last byte of this chunk is checked; one elsewhere is handed over
    // as it stands.
    if (got <= 0 || out[got - 1] != ctrl_z) return got;
    // A Ctrl-Z last: left out when nothing follows it.
    char next;
    // One more byte tells whether the Ctrl-Z ends the text. For 61 1A and then the end, got is 2,
    // more is 0, and 1 is returned. Otherwise the byte taken comes first on the next call.
    const long more = produce(file, &next, 1);
    if (more < 0) return -1;
    if (more == 0) return got - 1;
    unread(next);
    return got;
}

// Stored as unsigned char so that -1 still marks that no byte is held, even for byte FF.
void Decoding::unread(char byte) { unread_ = static_cast<unsigned char>(byte); }

long Decoding::produce(records::InputTranslation::Source& file, char* out, std::size_t n) {
    std::size_t k = 0;
    if (unread_ >= 0) {
        out[k++] = static_cast<char>(unread_);
        unread_ = -1;
        if (k == n) return static_cast<long>(k);
    }
    const long got = encoding_ == Encoding::bytes ? file.read(out + k, n - k) : produce_utf16(file, out + k, n - k);
    if (got < 0) return -1;
    return static_cast<long>(k) + got;
}

void Decoding::emit(char32_t character) {
    // pending_ is emptied only once it is drained. Otherwise a character is appended to it: a
    // U+FFFD for a lone high surrogate and the unit after it take 3 + 3 of its 8 bytes.
    if (pending_pos_ == pending_len_) pending_pos_ = pending_len_ = 0;
    const auto put = [this](char32_t b) { pending_[pending_len_++] = static_cast<char>(b); };
    // U+03B1 gives CE B1: 0x3B1 >> 6 is 0x0E, which with C0 makes CE, and 0x3B1 & 0x3F is 0x31,
    // which with 80 makes B1.
    if (character < 0x80) {
        put(character);
    } else if (character < 0x800) {
        put(0xC0 | character >> 6);
        put(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        put(0xE0 | character >> 12);
        put(0x80 | (character >> 6 & 0x3F));
        put(0x80 | (character & 0x3F));
    } else {
        put(0xF0 | character >> 18);
        put(0x80 | (character >> 12 & 0x3F));
        put(0x80 | (character >> 6 & 0x3F));
        put(0x80 | (character & 0x3F));
    }
}

long Decoding::produce_utf16(records::InputTranslation::Source& file, char* out, std::size_t n) {
    std::size_t k = 0;
    while (k < n) {
        if (pending_pos_ < pending_len_) {
            out[k++] = pending_[pending_pos_++];
            continue;
        }
        if (ended_) break;
        // With fewer than two raw bytes left, an odd byte is moved to the front, so that the next
        // read completes its unit.
        if (raw_len_ - raw_pos_ < 2) {
            const std::size_t left = raw_len_ - raw_pos_;
            if (left == 1) raw_[0] = raw_[raw_pos_];
            raw_pos_ = 0;
            raw_len_ = left;
            // What is turned already goes first: no read waits for more.
            if (k > 0) break;
            const long got = file.read(raw_.data() + raw_len_, raw_.size() - raw_len_);
            if (got < 0) return -1;
            // At the end of the file, a waiting high surrogate and an odd last byte each become
            // U+FFFD. ended_ then lets pending_ drain, and the call after that returns 0.
            if (got == 0) {
                ended_ = true;
                if (high_surrogate_ != 0) emit(greek::Utf8Decoder::replacement);
                if (raw_len_ == 1) emit(greek::Utf8Decoder::replacement);
                high_surrogate_ = 0;
                raw_len_ = 0;
                continue;
            }
            raw_len_ += static_cast<std::size_t>(got);
            continue;
        }
        // ASCII, nearly all of a data file, straight into out.
        if (high_surrogate_ == 0) {
            // Not while a high surrogate waits: the unit after it must be checked as its pair
            // first.
            const bool le = encoding_ == Encoding::utf16le;
            while (k < n && raw_len_ - raw_pos_ >= 2) {
                const auto low = static_cast<unsigned char>(raw_[raw_pos_ + (le ? 0 : 1)]);
                const auto high = static_cast<unsigned char>(raw_[raw_pos_ + (le ? 1 : 0)]);
                if (high != 0 || low >= 0x80) break;
                out[k++] = static_cast<char>(low);
                raw_pos_ += 2;
            }
            if (k == n || raw_len_ - raw_pos_ < 2) continue;
        }
        const auto b0 = static_cast<unsigned char>(raw_[raw_pos_]);
        const auto b1 = static_cast<unsigned char>(raw_[raw_pos_ + 1]);
        raw_pos_ += 2;
        const char32_t unit = encoding_ == Encoding::utf16le ? char32_t(b0 | b1 << 8) : char32_t(b0 << 8 | b1);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high_surrogate_ != 0) {
            if (low) {
                // A pair joins: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                emit(0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
                high_surrogate_ = 0;
                continue;
            }
            // A high surrogate without its low one becomes U+FFFD, and the unit is then taken on
            // its own.
            emit(greek::Utf8Decoder::replacement);
            high_surrogate_ = 0;
        }
        if (high) {
            high_surrogate_ = unit;
        } else if (low) {
            emit(greek::Utf8Decoder::replacement);
        } else {
            // The byte-order mark FEFF also comes here and becomes EF BB BF.
            emit(unit);
        }
    }
    return static_cast<long>(k);
}

}  // namespace intake
