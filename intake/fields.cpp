/*
 * Turns separated, quoted fields into the semicolon file of the same cells, in place. The state of
 * a quoted field and of a pending quote is kept between calls, so a field may span buffers. read
 * pulls bytes from below and translates them. restart must come before each new reading from the
 * file's start.
 */
#include "intake/fields.hpp"

namespace intake {

void QuotedFields::restart() {
    at_start_ = true;
    in_header_ = true;
    field_start_ = true;
    quoted_ = false;
    quote_seen_ = false;
}

std::size_t QuotedFields::translate(char* bytes, std::size_t n) {
    std::size_t k = 0;
    // k never passes i, so each write lands on a byte already read.
    for (std::size_t i = 0; i < n; ++i) {
        char c = bytes[i];
        // The UTF-8 byte-order marks at the start come before the first field.
        if (at_start_) {
            const auto b = static_cast<unsigned char>(c);
            if (b == 0xEF || b == 0xBB || b == 0xBF) {
                bytes[k++] = c;
                continue;
            }
            at_start_ = false;
        }
        if (quoted_) {
            if (quote_seen_) {
                quote_seen_ = false;
                if (c == '"') {
                    bytes[k++] = '"';
                    continue;
                }
                quoted_ = false;  // the quote closed the field; c is read outside it
            } else if (c == '"') {
                quote_seen_ = true;
                continue;
            } else if (c != '\r' && c != '\n') {
                if (c == ';' || (c == ',' && in_header_)) c = '?';
                bytes[k++] = c;
                continue;
            } else {
                quoted_ = false;
            }
        }
        // Only a quote that starts a field opens one; a quote within a field stays as it is.
        if (c == '"' && field_start_) {
            quoted_ = true;
            field_start_ = false;
            continue;
        }
        if (c == separator_) {
            c = ';';
            field_start_ = true;
        } else if (c == '\r' || c == '\n') {
            in_header_ = false;
            field_start_ = true;
        } else {
            if (c == ';' || (c == ',' && in_header_)) c = '?';
            field_start_ = false;
        }
        bytes[k++] = c;
    }
    return k;
}

long QuotedFields::read(records::InputTranslation::Source& source, char* out, std::size_t n) {
    for (;;) {
        const long got = source.read(out, n);
        if (got <= 0) return got;
        const std::size_t k = translate(out, static_cast<std::size_t>(got));
        // A chunk that translates to nothing, such as a lone quote, is not the end, so more is
        // read.
        if (k > 0) return static_cast<long>(k);
    }
}

}  // namespace intake
