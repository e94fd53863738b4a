#include "records/greek.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Greek, ReportTextsHaveTheirByteLengthsInCodePage1253) {
    EXPECT_EQ(greek::report<"Στοιχείο">.size(), 8u);
    EXPECT_EQ(greek::report<"Αριθμός θέσεων με διπλά δείγματα">.size(), 32u);
    EXPECT_EQ(greek::report<"Συντελεστής κάλυψης">.size(), 19u);
    EXPECT_EQ(greek::report<"ΚΛΑΣΣΙΚΗ ΑΝΑΛΥΣΗ ΔΙΑΣΠΟΡΑΣ (ANOVA)">.size(), 34u);
    EXPECT_EQ(greek::report<"Διευρυμένη σχετική αβεβαιότητα στο ">.size(), 35u);
}

TEST(Greek, CodePage1253Bytes) {
    // Capital alpha, small final sigma, accented small iota, capital omega with tonos.
    EXPECT_EQ(greek::report<"Ας ίΏ">, std::string_view("\xC1\xF2\x20\xDF\xBF"));
    EXPECT_EQ(greek::report<"Στοιχείο">, std::string_view("\xD3\xF4\xEF\xE9\xF7\xE5\xDF\xEF"));
}

TEST(Greek, CodePage737Bytes) {
    EXPECT_EQ(greek::console<"ΔΩΣΤΕ ENTER">, std::string_view("\x83\x97\x91\x92\x84 ENTER"));
    EXPECT_EQ(greek::console<"σςω ά">, std::string_view("\xA9\xAA\xE0 \xE1"));
    EXPECT_EQ(greek::console<"ΠΑΡΑΚΑΛΩ ΠΕΡΙΜΕΝΕΤΕ">.size(), 19u);
}

TEST(Greek, CodePage1253CharactersBothWays) {
    // Every byte the code page defines comes back from its character; the
    // 17 it leaves undefined stand for the replacement character.
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        const char32_t c = greek::cp1253_character(static_cast<unsigned char>(b));
        if (c == 0xFFFD) ++undefined;
        else EXPECT_EQ(static_cast<unsigned char>(greek::cp1253_byte(c)), b) << b;
    }
    EXPECT_EQ(undefined, 17);
    // The Greek block as the report texts are encoded.
    for (const greek::detail::Mapping& m : greek::detail::greek_block) {
        EXPECT_EQ(greek::cp1253_byte(m.code_point), static_cast<char>(m.cp1253))
            << static_cast<unsigned>(m.code_point);
    }
    // Characters the code page lacks: the replacement character itself, the
    // Greek question mark and ano teleia, Latin letters, signs, emoji.
    for (const char32_t c : {0xFFFDu, 0x037Eu, 0x0387u, 0x00D6u, 0x2264u, 0x1F600u, 0x0081u})
        EXPECT_EQ(greek::cp1253_byte(c), '?') << static_cast<unsigned>(c);
}

TEST(Greek, CodePage737ShownAsUtf8) {
    std::string out;
    greek::append_cp737_as_utf8(greek::console<"Η ΜΟΡΦΗ: 4 ωά">, out);
    EXPECT_EQ(out, "Η ΜΟΡΦΗ: 4 ωά");
    out.clear();
    greek::append_cp737_as_utf8("\xB0", out);  // a shade block, three UTF-8 bytes
    EXPECT_EQ(out, "\xE2\x96\x91");
}

// Names that a file system ignoring letter case takes for one another fold
// to the same bytes; all else stays apart.
TEST(Greek, CodePage1253LetterCaseFolded) {
    const auto folded = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) c = greek::cp1253_folded(c);
        return out;
    };
    EXPECT_EQ(folded("Cu cu zZ"), "CU CU ZZ");
    EXPECT_EQ(folded(greek::report<"αβγωςσ ΑΣ">), greek::report<"ΑΒΓΩΣΣ ΑΣ">);
    EXPECT_EQ(folded(greek::report<"άέήίόύώϊϋ">), greek::report<"ΆΈΉΊΌΎΏΪΫ">);
    EXPECT_EQ(folded(greek::report<"ΆΈΉΊΌΎΏΪΫ">), greek::report<"ΆΈΉΊΌΎΏΪΫ">);
    // No single capital: the small iota and upsilon with dialytika and tonos
    // stay, and so do the signs, digits and the bytes the code page leaves
    // undefined.
    EXPECT_EQ(folded(greek::report<"ΐΰ">), greek::report<"ΐΰ">);
    EXPECT_EQ(folded("1_?\x81\xD2\xFF\xB5"), "1_?\x81\xD2\xFF\xB5");
    int changed = 0;
    for (int b = 0; b < 256; ++b) changed += greek::cp1253_folded(static_cast<char>(b)) != static_cast<char>(b);
    EXPECT_EQ(changed, 26 + 25 + 9);  // a to z; alpha to omega with final sigma; the accented ones
}

}  // namespace
