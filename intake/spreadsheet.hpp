// Data files as spreadsheets save them. A spreadsheet set to Greek regional
// settings saves "CSV" with semicolons between the fields and a comma as the
// decimal mark, and its "CSV UTF-8" form starts with the UTF-8 byte-order
// mark and writes the names in UTF-8; "Unicode text" is UTF-16 with tabs
// between the fields. Such a file is read as the comma file that it stands
// for, and everything else about it (checks, messages, work files, reports)
// is that comma file's:
//
// - A UTF-16 file and a final Ctrl-Z are read as encoding.hpp turns them.
// - A file that starts with the mark (the bytes EF BB BF), once or more, is
//   read without it, and its header line is taken as UTF-8 and turned into
//   code page 1253: a character that the code page lacks, and each
//   broken-off or stray byte of UTF-8, becomes '?'. So is a header line
//   without the mark that is well-formed UTF-8 and holds a character beyond
//   ASCII. Its data rows are read as they stand.
// - A semicolon file is one whose header line holds no comma among its first
//   10501 characters but a semicolon among them (after the mark, and counted
//   in the characters the UTF-8 gives, when the header is UTF-8). In its
//   header line the fields are separated by semicolons, the empty fields at
//   the end of the line are dropped beyond the width of the first data row
//   (its fields up to its last one that holds more than blanks), so that a
//   site-number column without a heading stays a column, and the last field
//   left is the site-number column, so a comma is put after it. In its data
//   rows every comma becomes a point (the decimal comma) and every semicolon
//   a comma; a point stays a point unless it separates thousands
//   (intake/thousands.hpp), and then it goes.
// - A tab file is one whose header line holds a tab and, outside quotes, no
//   comma or semicolon among those characters: its quoted fields
//   (fields.hpp) are read as the semicolon file they make. So is a comma
//   file read the spreadsheet way (data_file.hpp says when).
//
// The header line ends at its first carriage return or line feed, or at the
// end of the file; the line end itself is kept. Every other file, a comma
// file with a header in code page 1253, is read as it stands, with nothing
// added to the reading of its bytes.
#pragma once

#include <array>
#include <cstddef>

#include "intake/encoding.hpp"
#include "intake/fields.hpp"
#include "intake/thousands.hpp"
#include "records/channel.hpp"
#include "records/greek.hpp"

namespace intake {

struct SpreadsheetForm {
    Encoding encoding = Encoding::bytes;
    int marks = 0;            // UTF-8 byte-order marks at the start
    bool utf8 = false;        // a header line in UTF-8 without the mark
    // Quoted fields separated by '\t' or ',' (fields.hpp), read as the
    // semicolon file they make; 0: none.
    char fields = 0;
    bool semicolons = false;  // a semicolon file with decimal commas
    // A semicolon file: the fields of its first data row, up to the last one
    // that holds more than blanks; and what its points are.
    int row_fields = 0;
    thousands::Reading thousands;

    bool mark() const { return marks > 0; }
    // The values of column j (0-based) read with thousands separators.
    int separated(int j) const {
        const auto at = static_cast<std::size_t>(j);
        return at < thousands.separated.size() ? thousands.separated[at].count : 0;
    }
    // Whether the header line is read as UTF-8.
    bool utf8_names() const { return marks > 0 || utf8; }
    // Whether the file's text (after encoding.hpp and fields.hpp) is the
    // comma file itself.
    bool as_it_stands() const { return !utf8_names() && !semicolons; }
};

// The header fields a semicolon file keeps: the empty fields at its end are
// dropped beyond the first data row's width (never beyond the header's own
// fields, and never the first). last_filled: the number of the last field that holds a character
// (0 for none); fields: all of them.
int kept_header_fields(int last_filled, int fields, int row_fields);

// The form of the file that data reads, found from the file's start (data
// must stand there, read as its text: SpreadsheetReading::read_text). The
// header line is read whole; a semicolon file is read to its end, for the
// width of its first data row and the points of its rows. A tab file is told
// by `fields`, and read again with its fields made semicolons to find the
// rest.
struct FoundForm {
    SpreadsheetForm form;
    bool moved;  // data has read on beyond the bytes it held: rewind it
};
FoundForm find_form(records::Channel& data, const records::Where& where = records::Where::current());

// UTF-8 turned into code page 1253, byte by byte: a character that the code
// page lacks gives '?', and so does each ill-formed part (a stray or
// impossible byte, or a character broken off by a byte that cannot follow,
// which is then read afresh).
class Utf8Decoder {
public:
    // Takes the next byte; puts the code page 1253 bytes it completes into
    // out (room for two) and returns how many: 0, 1 or 2.
    int feed(unsigned char byte, char* out);
    // The text ends: a character begun and not completed gives '?' (returns 1).
    int finish(char* out);

private:
    greek::Utf8Decoder characters_;
};

// Reads a file in a spreadsheet form as the comma file that it stands for:
// the translation that File::translate_input takes. The file's bytes are read
// through a look-ahead of its own while the header line is translated, and
// straight into the reader's buffer after it.
class SpreadsheetReading final : public records::InputTranslation {
public:
    static constexpr std::size_t max_lookahead = 4096;
    // The longest value of a row whose points may group thousands; a longer
    // one is read as it stands.
    static constexpr std::size_t max_held = 128;

    SpreadsheetReading();
    // With a look-ahead of the given size (1 to max_lookahead bytes).
    explicit SpreadsheetReading(std::size_t lookahead);

    void set_form(SpreadsheetForm form);
    // From the next restart on, hands over the file's text alone (on) or
    // the comma file that the form stands for (off, the default): the text
    // decoded (encoding.hpp) and, in a form with quoted fields, those made
    // semicolon fields (fields.hpp).
    void read_text(bool on) { text_only_ = on; }
    // The form set, that of a comma file without the mark if none was.
    const SpreadsheetForm& form() const { return form_; }

    long read(Source& source, char* bytes, std::size_t n) override;
    void restart() override;

private:
    void header_byte(unsigned char byte);
    void header_character(char c);
    void end_header(int line_end);  // a carriage return, a line feed or -1 (the end of the file)
    void translate_rows(char* bytes, std::size_t n) const;

    long read_form(Source& source, char* bytes, std::size_t n);
    long read_points(Source& source, char* bytes, std::size_t n);
    void row_byte(char c);
    void end_value();

    SpreadsheetForm form_;
    bool text_only_ = false;
    Decoding decoding_;
    QuotedFields quoted_fields_;
    std::size_t lookahead_;
    std::array<char, max_lookahead> ahead_;
    std::size_t ahead_pos_ = 0, ahead_len_ = 0;
    bool in_header_ = true;
    int mark_left_ = 0;           // bytes of the mark still to be dropped
    Utf8Decoder decoder_;
    std::size_t held_ = 0;        // semicolons met and not yet known to separate non-empty fields
    std::size_t separators_ = 0;  // semicolons of the header handed over as commas
    bool any_character_ = false;  // the header holds a character other than semicolons
    std::size_t commas_due_ = 0;  // commas to be handed over before queue_
    // Bytes to be handed over: those a header byte gives, or a value of a
    // row whose points were held until it ended.
    char queue_[max_held + 4];
    std::size_t queue_pos_ = 0, queue_len_ = 0;
    // The value of a row being read in a file whose rows hold points: its
    // bytes so far (up to max_held; a longer one is no number whose points
    // group, and passes as it stands), and where its first point stands in
    // them; the bytes from there on are held until the value ends.
    char value_[max_held];
    std::size_t value_len_ = 0, point_at_ = 0;
    bool holding_ = false, long_value_ = false;
    bool rows_ended_ = false;
};

// Makes data, the data file just opened, read as the comma file that its
// form stands for, through reading from then on, and rewinds it. With
// quoted_commas, a comma file is read the spreadsheet way: its quoted fields
// separated by commas, as a semicolon file. Returns the form.
const SpreadsheetForm& read_as_comma_file(records::File& data, SpreadsheetReading& reading,
                                          bool quoted_commas = false,
                                          const records::Where& where = records::Where::current());

}  // namespace intake
