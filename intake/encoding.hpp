// The bytes of a data file before its form is read: workbooks told apart by
// their first bytes, UTF-16 text turned into UTF-8, and the Ctrl-Z that DOS
// editors put at the end of a file taken for the end it marks.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "records/channel.hpp"

namespace intake {

// A spreadsheet's own file, which is no text: an Excel or LibreOffice
// workbook (xlsx, ods: a ZIP archive, "PK\3\4"), or an older Excel one (xls:
// an OLE2 compound document, D0 CF 11 E0).
enum class Workbook { none, zip, ole2 };
Workbook workbook_of(std::string_view first_bytes);

// The encoding of a file's text, from its byte-order mark: UTF-16 little
// endian (FF FE), big endian (FE FF), or bytes read as they stand.
enum class Encoding { bytes, utf16le, utf16be };
Encoding encoding_of(std::string_view first_bytes);

// Whether text is well-formed UTF-8 and holds at least one character beyond
// ASCII: a line that code page 1253 practically never gives.
bool is_utf8_beyond_ascii(std::string_view text);

// A file's bytes as the program reads them: UTF-16 (its byte-order mark
// included) turned into UTF-8, so that the mark becomes the UTF-8 one (EF BB
// BF), a lone surrogate or an odd last byte U+FFFD; and a Ctrl-Z (0x1A) that
// is the last byte of the text so turned left out.
class Decoding {
public:
    void set(Encoding encoding);
    void restart();
    // Up to n bytes (n >= 1) into out from the file's bytes in file: at least
    // one before the end, 0 at the end, -1 with errno set when file fails.
    long read(records::InputTranslation::Source& file, char* out, std::size_t n);

private:
    // Up to n bytes of the text, Ctrl-Z and all; 0 at its end.
    long produce(records::InputTranslation::Source& file, char* out, std::size_t n);
    long produce_utf16(records::InputTranslation::Source& file, char* out, std::size_t n);
    void unread(char byte);
    void emit(char32_t character);  // into pending_

    Encoding encoding_ = Encoding::bytes;
    int unread_ = -1;  // a byte of the text taken to see whether a Ctrl-Z ends it, handed over next
    // UTF-16: the file's bytes read and not yet turned, and the UTF-8 bytes
    // of a character that did not fit into the caller's buffer.
    std::array<char, 16384> raw_{};
    std::size_t raw_pos_ = 0, raw_len_ = 0;
    char32_t high_surrogate_ = 0;
    char pending_[8] = {};
    std::size_t pending_pos_ = 0, pending_len_ = 0;
    bool ended_ = false;
};

// A layer of a file's reading (a Decoding, fields.hpp's QuotedFields) as
// the file's bytes for the layer above it: what the layer makes of the bytes
// that `below` gives.
template <class Layer>
class LayerSource final : public records::InputTranslation::Source {
public:
    LayerSource(Layer& layer, records::InputTranslation::Source& below) : layer_(layer), below_(below) {}
    long read(char* bytes, std::size_t n) override { return layer_.read(below_, bytes, n); }

private:
    Layer& layer_;
    records::InputTranslation::Source& below_;
};

}  // namespace intake
