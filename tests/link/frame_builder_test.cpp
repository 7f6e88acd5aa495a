/*
 * Checks the text frames built for a display panel: the panel's code, the segments of every line
 * in order, then an end code. Tables of cases go through runCases(), which compares the result of
 * buildFrame() with the full expected string, while one test calls frameSegment() for a single
 * line. A line holds a command name, a speed selector, a pause and a text; the context gives the
 * page width, the speed letters and the end code. Names and texts are compared as bytes, so
 * accented letters are written as escapes.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lnk::FrameLine;
using lnk::SendContext;

// resize() also cuts a text longer than the field, so cases about unpadded or overlong texts build
// their FrameLine directly.
FrameLine line(std::string comando, std::string efeito, long tempo, std::string text = {})
{
    // As the send table holds it: the text blank-padded to its full width.
    text.resize(lnk::kTextWidth, ' ');
    return FrameLine{std::move(comando), std::move(efeito), tempo, std::move(text)};
}

// Sets the page width alone; the speed letters and the end code keep their defaults.
SendContext widthContext(long width)
{
    SendContext ctx;
    ctx.CTAMBYTES = width;
    return ctx;
}

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct Case {
    std::string_view name;
    std::string panel;
    SendContext ctx;
    std::vector<FrameLine> lines;
    std::string frame;
    // Checked besides the string itself, so a slip in typing the blanks of an expected frame shows
    // up too.
    std::size_t length; // as the panel counts it; 0 when only the frame is given
};

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::string frame = lnk::buildFrame(c.panel, c.lines, c.ctx);
        EXPECT_EQ(frame, c.frame);
        if (c.length != 0) {
            EXPECT_EQ(frame.size(), c.length);
        }
    }
}

TEST(FrameBuilder, WorkedExamplesWithDefaultContext)
{
    const SendContext defaults;
    // The default page is 12 wide. "BOM DIA" and its 5 blanks fill the first page and "PROMOCAO"
    // with 4 blanks the second; the third page is blank and ends the line. Paged commands add a
    // pause after each page, whereas Rolar sends its trimmed text once, followed by 12 blanks,
    // with no pause. In the Piscando case columns 12 to 23 are blank, so paging stops there and
    // WORLD is not sent.
    runCases({
        {"two lines: Subir in two pages, Horario",
         "[L2]",
         defaults,
         {line("Subir", "R", 3, "BOM DIA     PROMOCAO    "),
          line("Hor\xE1rio", " ", 5, "Hor\xA0rio")},
         "[L2][SRBOM DIA     ][P3][SRPROMOCAO    ][P3][H][P5][F]",
         54},
        {"no lines", "[L2]", defaults, {}, "[L2][F]", 7},
        {"Rolar",
         "[L1]",
         defaults,
         {line("Rolar", "M", 0, "OFERTA DO DIA")},
         "[L1][RMOFERTA DO DIA            ][F]",
         36},
        {"Subir with a blank text",
         "[L1]",
         defaults,
         {line("Subir", " ", 4)},
         "[L1][S            ][P4][F]",
         26},
        {"Fixa, Limpar, Come-Come",
         "[L5]",
         defaults,
         {line("Fixa", "L", 9, "HOJE"), line("Limpar", " ", 0, "Limpar"),
          line("Come-Come", " ", 2, "Come-Come")},
         "[L5][MLHOJE        ][P9][L][K][P2][F]",
         37},
        {"Piscando stops at the first blank page",
         "[L3]",
         defaults,
         {line("Piscando", "R", 1, "HELLO" + std::string(20, ' ') + "WORLD")},
         "[L3][BRHELLO       ][P1][F]",
         27},
    });
}

TEST(FrameBuilder, WorkedExamplesWithOtherWidths)
{
    // At width 8, "DIREITA" gets one blank and "ESQ" five. At width 0 there are no pages: Fixa
    // gives nothing, Subir still gives [S] and its pause, and Rolar sends XY with no blanks after
    // it.
    runCases({
        {"width 8, every other command letter",
         "[L3]",
         widthContext(8),
         {line("Data", " ", 6), line("Temperatura", " ", 3), line("Abrir Centro", " ", 0, "CENTRO"),
          line("Abrir Direita", "R", 0, "DIREITA"), line("Abrir Esquerda", "M", 0, "ESQ"),
          line("Joga Letra", "L", 5, "LETRA")},
         "[L3][D][P6][T][P3][CCENTRO  ][P0][GRDIREITA ][P0][EMESQ     ][P0][JLLETRA   ][P5][F]",
         84},
        {"width 0",
         "[L1]",
         widthContext(0),
         {line("Fixa", "R", 2, "ABC"), line("Subir", " ", 0), line("Rolar", "R", 1, "XY")},
         "[L1][S][P0][RRXY][F]",
         20},
    });
}

// Pages are cut from a field of 256 characters. At width 12 that is 21 full pages and a rest of 4,
// sent without padding because the field ends there; at width 16 it divides evenly and no empty
// page follows. Paging stops at the first blank page, even if text comes later: "    TEXT" at
// width 4 gives nothing for Piscando, while Subir sends that one blank page and its pause.
TEST(FrameBuilder, PagingEdges)
{
    const std::string a256(256, 'A');
    SendContext blankR;
    blankR.CVELOCIDR = "";
    SendContext blankEnd;
    // A blank end code is not left out: the frame still closes with a segment, [ ].
    blankEnd.CFINALCOD = " ";
    // A pause has room for one digit, so 10, 99 and -1 all go out as *. The selectors R, M and L
    // pick the configured speed letters, here 1, 2 and 3 in the COM1 case; a lower-case r picks
    // none. Rolar keeps leading blanks and drops trailing ones before adding the page width: "  A
    // B  " at width 3 becomes "  A B" and 3 blanks.
    runCases({
        {"256 letters at width 12: 21 full pages and one of 4",
         "[L1]",
         widthContext(12),
         {line("Descer", "M", 1, a256)},
         "[L1]" + repeat("[IMAAAAAAAAAAAA][P1]", 21) + "[IMAAAA][P1][F]",
         0},
        {"256 letters at width 16: 16 full pages",
         "[L1]",
         widthContext(16),
         {line("Descer", "M", 1, a256)},
         "[L1]" + repeat("[IM" + std::string(16, 'A') + "][P1]", 16) + "[F]",
         0},
        {"width wider than the text: one page of 256",
         "[L1]",
         widthContext(300),
         {line("Fixa", " ", 0, a256)},
         "[L1][M" + a256 + "][P0][F]",
         0},
        {"text longer than its field is cut at 256",
         "[L1]",
         widthContext(100),
         {FrameLine{"Fixa", " ", 0, std::string(300, 'A')}},
         "[L1][M" + std::string(100, 'A') + "][P0][M" + std::string(100, 'A') + "][P0][M" +
             std::string(56, 'A') + "][P0][F]",
         0},
        {"an unpadded text is taken as blank-padded",
         "[L1]",
         widthContext(6),
         {FrameLine{"Fixa", " ", 0, "ABCDEFGH"}},
         "[L1][MABCDEF][P0][MGH    ][P0][F]",
         0},
        {"tabs, returns and line feeds count as blank",
         "[L1]",
         widthContext(4),
         {line("Fixa", " ", 0, "ABCD \t\r\nEFGH")},
         "[L1][MABCD][P0][F]",
         0},
        {"a blank first page gives nothing",
         "[L1]",
         widthContext(4),
         {line("Piscando", "R", 0, "    TEXT")},
         "[L1][F]",
         0},
        {"Subir after a blank first page gives its blank page",
         "[L1]",
         widthContext(4),
         {line("Subir", "L", 7, "    TEXT")},
         "[L1][SL    ][P7][F]",
         0},
        {"negative width is no width",
         "[L1]",
         widthContext(-3),
         {line("Fixa", "R", 2, "ABC"), line("Subir", "M", 1), line("Rolar", " ", 1, " XY")},
         "[L1][SM][P1][R XY][F]",
         0},
        {"pause outside 0 to 9",
         "[L1]",
         widthContext(4),
         {line("Fixa", " ", 10, "AB"), line("Data", " ", -1), line("Temperatura", " ", 99)},
         "[L1][MAB  ][P*][D][P*][T][P*][F]",
         0},
        {"pause digits 0 and 9",
         "[L1]",
         widthContext(2),
         {line("Data", " ", 0), line("Temperatura", " ", 9)},
         "[L1][D][P0][T][P9][F]",
         0},
        {"blank configured speed letter",
         "[L1]",
         blankR,
         {line("Fixa", "R", 0, "HOJE")},
         "[L1][MHOJE        ][P0][F]",
         0},
        {"lower-case selector gives no speed letter",
         "[L1]",
         SendContext{},
         {line("Fixa", "r", 0, "HOJE"), line("Rolar", "x", 0, "Y")},
         "[L1][MHOJE        ][P0][RY            ][F]",
         0},
        {"configured speed letters are used",
         "[L1]",
         SendContext{"COM1", 4, "Z", "1", "2", "3"},
         {line("Fixa", "R", 0, "A"), line("Fixa", "M", 0, "B"), line("Rolar", "L", 0, "C")},
         "[L1][M1A   ][P0][M2B   ][P0][R3C    ][Z]",
         0},
        {"blank end code", "[L4]", blankEnd, {}, "[L4][ ]", 0},
        {"Rolar keeps leading blanks and cuts trailing ones",
         "[L1]",
         widthContext(3),
         {line("Rolar", "R", 5, "  A B  ")},
         "[L1][RR  A B   ][F]",
         0},
        {"Rolar with a blank text",
         "[L1]",
         widthContext(3),
         {line("Rolar", "M", 0)},
         "[L1][RM   ][F]",
         0},
        {"brackets inside a text go out unchanged",
         "[L1]",
         widthContext(5),
         {line("Fixa", " ", 0, "[F]x]")},
         "[L1][M[F]x]][P0][F]",
         0},
        {"text-less commands carry neither text nor speed",
         "[L1]",
         SendContext{},
         {line("Come-Come", "R", 1, "TEXT"), line("Hor\xE1rio", "M", 2, "TEXT"),
          line("Data", "L", 3, "TEXT"), line("Temperatura", "R", 4, "TEXT"),
          line("Limpar", "R", 5, "TEXT")},
         "[L1][K][P1][H][P2][D][P3][T][P4][L][F]",
         0},
    });
}

// Outer blanks are removed from the name, then the bytes must match exactly: case, accents and
// inner blanks all count. A tab is not trimmed, so "Fixa" with a tab after it is unknown.
TEST(FrameBuilder, CommandNamesMatchExactlyOnceTrimmed)
{
    struct NameCase {
        std::string_view name;
        std::string comando;
        // Empty when the name matches no command: such a line adds nothing to the frame, and no
        // error is raised.
        std::string segment;
    };
    const NameCase cases[] = {
        {"blank-padded as stored", "Fixa          ", "[MAB][P0]"},
        {"leading blanks", "   Fixa", "[MAB][P0]"},
        {"case counts", "fixa", ""},
        {"capitals count", "FIXA", ""},
        {"accents count", "Horario", ""},
        {"the name in UTF-8 is not the stored name", "Hor\xC3\xA1rio", ""},
        {"the name in code page 850 is not the stored name", "Hor\xA0rio", ""},
        {"stored Windows-1252 name", "Hor\xE1rio       ", "[H][P0]"},
        {"inner blanks count", "Abrir  Centro", ""},
        {"blank name", "              ", ""},
        {"empty name", "", ""},
        {"unknown name", "Girar", ""},
        {"a tab is not a blank", "Fixa\t", ""},
    };
    // With width 2, "AB" fills one page and the blank page after it ends the text, so a match on
    // Fixa gives exactly [MAB][P0].
    const SendContext ctx = widthContext(2);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // frameSegment() gives one line's part alone, without the panel code in front or the end
        // code behind.
        EXPECT_EQ(lnk::frameSegment(line(c.comando, " ", 0, "AB"), ctx), c.segment);
    }
}

TEST(FrameBuilder, CommandTableHoldsTheFifteenNamesInListOrder)
{
    // The list begins with a single blank, which is an entry of the table although a line with a
    // blank name sends nothing. In "Hor\xE1rio" the escape ends at the r, which is not a
    // hexadecimal digit.
    const char* names[] = {" ",           "Fixa",         "Rolar",         "Subir",
                           "Descer",      "Abrir Centro", "Abrir Direita", "Abrir Esquerda",
                           "Come-Come",   "Piscando",     "Hor\xE1rio",    "Data",
                           "Temperatura", "Joga Letra",   "Limpar"};
    // Fatal, because the loop indexes both lists by the same counter.
    ASSERT_EQ(lnk::kCommands.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(lnk::kCommands[i].name, names[i]) << i;
        // "Abrir Esquerda" fills all 14 characters, so a longer name would not fit the field.
        EXPECT_LE(lnk::kCommands[i].name.size(), 14u) << "fits comando C 14";
    }
}

} // namespace
