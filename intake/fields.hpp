// The fields of a file that a spreadsheet saves with its separator between
// them and quotes around a field that needs them (RFC 4180): a file with tabs
// between its fields, or a comma file read the spreadsheet way. Such a file
// is handed on as the semicolon file that holds the same cells, which the
// program then reads as it reads every semicolon file:
//
// - a separator outside quotes becomes a semicolon;
// - a quote at the start of a field opens a quoted field, which the next
//   lone quote closes: its quotes go, and "" inside it is one quote. A line
//   end also closes it, so that a stray quote never joins lines;
// - a comma or a semicolon that stands in a cell, and the semicolon file
//   cannot hold, becomes '?': in the first line (a name) every one of them,
//   in the rows a semicolon (a comma there is a decimal comma).
//
// The bytes of the text stay as they are otherwise (UTF-8 or code page
// 1253 alike), so the file never grows.
#pragma once

#include <cstddef>

#include "records/channel.hpp"

namespace intake {

class QuotedFields {
public:
    // The separator between fields: '\t' or ','.
    explicit QuotedFields(char separator = '\t') : separator_(separator) {}
    void set(char separator) {
        separator_ = separator;
        restart();
    }
    void restart();
    // Up to n bytes (n >= 1) of the semicolon file into out, from the bytes
    // that source gives: at least one before the end, 0 at the end, -1 with
    // errno set when source fails.
    long read(records::InputTranslation::Source& source, char* out, std::size_t n);
    // The same for bytes in place: returns how many of the n are left.
    std::size_t translate(char* bytes, std::size_t n);

private:
    char separator_;
    bool at_start_ = true;  // nothing but bytes of UTF-8 byte-order marks so far
    bool in_header_ = true;
    bool field_start_ = true;
    bool quoted_ = false;
    bool quote_seen_ = false;  // in a quoted field: a quote, which closes it unless another follows
};

}  // namespace intake
