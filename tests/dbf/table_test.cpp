/*
 * Drives a Table through its Workspace on files in a temporary directory, checking cursor moves,
 * field encodings, refusals, deletion, pack and zap. The fixture creates an empty five-field
 * table, open() opens it, and the tests then append records and put values into whichever record
 * is current. No index is attached here, so walks follow record numbers. Several tests close and
 * reopen the table, so that what they compare comes from the file and not from memory. Failures
 * are checked by Status code and, where a user would read it, by message text.
 */
#include "dbf_test_util.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace dbf {
namespace {

using test::TempDir;

using test::walk;

class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is created but left closed, so a test can decide when, and from which
        // workspace, it is opened.
        path = dir.file("ARQ001.DBC");
        ASSERT_TRUE(createTable(path, test::lineFields()).ok());
    }

    Table& open()
    {
        // Opened as "ARQ" and looked up as "arq", so every test that calls this also relies on
        // aliases ignoring case. The reference belongs to ws: after a close, call open() again for
        // a new one.
        Status st = ws.open("ARQ", path);
        // EXPECT, because a failing ASSERT returns without a value, which a function returning a
        // reference cannot do.
        EXPECT_TRUE(st.ok()) << st.message();
        return *ws.table("arq");
    }

    // Appends lines with these positions and texts "L<position>".
    void appendLines(Table& t, const std::vector<int>& positions)
    {
        // The last record appended stays current, so puts made after this helper go to that
        // record.
        for (int p : positions) {
            ASSERT_TRUE(t.append().ok());
            ASSERT_TRUE(t.putNumber("POSICAO", p).ok());
            ASSERT_TRUE(t.putText("texto", "L" + std::to_string(p)).ok());
        }
    }

    // Members are destroyed in reverse order, so the workspace goes before the directory that
    // holds its files.
    TempDir dir;
    std::string path;
    Workspace ws;
};

TEST_F(TableTest, NewTableIsEmptyAndPositionedPastTheEnd)
{
    Table& t = open();
    EXPECT_EQ(t.recCount(), 0u);
    // With no records, both ends are true at once and the record number is the count plus one: 0 +
    // 1 = 1.
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_EQ(t.fields().size(), 5u);
    // 256 is one more than a single byte can hold. The width has been through the file here, so a
    // reader that kept only the low byte would see 0.
    EXPECT_EQ(t.fields()[4].width, 256);
    // Past the end, reads still give blanks of the full field width and the number 0, not an
    // error.
    EXPECT_EQ(t.text("texto"), std::string(256, ' '));
    EXPECT_EQ(t.number("posicao"), 0);
}

TEST_F(TableTest, AppendedRecordIsBlankAndCurrent)
{
    Table& t = open();
    ASSERT_TRUE(t.append().ok());
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.number("posicao"), 0);
    EXPECT_EQ(t.text("comando"), std::string(14, ' '));
    EXPECT_FALSE(t.isDeleted());
}

TEST_F(TableTest, ValuesSurviveCommitAndReopen)
{
    Table& t = open();
    appendLines(t, {7, 3});
    // Goes to record 2, the one with posicao 3, since appendLines left it current.
    ASSERT_TRUE(t.putText("Comando", "Rolar").ok());
    ASSERT_TRUE(t.putNumber("TEMPO", 9).ok());
    ASSERT_TRUE(t.commit().ok());
    ASSERT_TRUE(ws.close("ARQ").ok());
    EXPECT_FALSE(ws.isOpen("ARQ"));

    Table& r = open();
    ASSERT_EQ(r.recCount(), 2u);
    ASSERT_TRUE(r.goTo(2).ok());
    EXPECT_EQ(r.number("posicao"), 3);
    // Text comes back padded to the field's width: 5 letters and 9 spaces make 14.
    EXPECT_EQ(r.text("comando"), "Rolar" + std::string(9, ' '));
    EXPECT_EQ(r.number("tempo"), 9);
    EXPECT_EQ(r.text("texto").substr(0, 3), "L3 ");
}

TEST_F(TableTest, FieldValueEncodings)
{
    const std::string p = dir.file("T.DBF");
    ASSERT_TRUE(createTable(p, {{"n", FieldType::Numeric, 6, 2},
                                {"l", FieldType::Logical, 1, 0},
                                {"d", FieldType::Date, 8, 0},
                                {"c", FieldType::Character, 3, 0}})
                    .ok());
    ASSERT_TRUE(ws.open("T", p).ok());
    Table& t = *ws.table("T");
    ASSERT_TRUE(t.append().ok());
    struct Case {
        double value;
        std::string stored;
    };
    // 8.995 has no exact binary form and is held slightly below itself, so rounding the raw double
    // would give 8.99; the field must hold 9.00. -0.004 rounds to zero and must lose its sign, and
    // 999.99 fills all six characters.
    const Case cases[] = {{8.995, "  9.00"},
                          {-1.5, " -1.50"},
                          {0.5, "  0.50"},
                          {999.99, "999.99"},
                          {-0.004, "  0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(t.putNumber("N", c.value).ok());
        EXPECT_EQ(t.text("n"), c.stored);
    }
    ASSERT_TRUE(t.putLogical("l", true).ok());
    EXPECT_EQ(t.text("l"), "T");
    EXPECT_TRUE(t.logical("l"));
    ASSERT_TRUE(t.putDate("d", Date{2024, 3, 15}).ok());
    EXPECT_EQ(t.text("d"), "20240315");
    EXPECT_EQ(t.date("d"), (Date{2024, 3, 15}));
    // February 30 is refused even in a leap year, so the date is checked against the calendar and
    // not just for its digits.
    EXPECT_EQ(t.putDate("d", Date{2024, 2, 30}).code(), Error::BadArgument);
    ASSERT_TRUE(t.putText("c", "abcdef").ok());
    // Text too long for its field is cut to the width, unlike a number, which is refused.
    EXPECT_EQ(t.text("c"), "abc");
    EXPECT_EQ(t.putText("n", "x").code(), Error::BadArgument);
}

// A number too wide for its field is refused with the field's name, and the
// field keeps what it held: other engines store asterisks, which read back
// as 0 and lose the value without a word.
TEST_F(TableTest, NumberThatDoesNotFitItsFieldIsRefused)
{
    const std::string p = dir.file("T.DBF");
    ASSERT_TRUE(
        createTable(p, {{"posicao", FieldType::Numeric, 3, 0}, {"valor", FieldType::Numeric, 6, 2}})
            .ok());
    ASSERT_TRUE(ws.open("T", p).ok());
    Table& t = *ws.table("T");
    ASSERT_TRUE(t.append().ok());
    // These two values are what the field checks after the refusals expect to find untouched.
    ASSERT_TRUE(t.putNumber("posicao", 7).ok());
    ASSERT_TRUE(t.putNumber("valor", 1.5).ok());
    struct Case {
        std::string_view name;
        const char* field;
        double value;
        const char* says; // in the message, after the field's name
    };
    // The fit is judged on the formatted text, sign and decimals included: 999.5 rounds to 1000,
    // four characters for three, and 1000 in N 6.2 becomes 1000.00, seven for six. Messages give
    // the field name in capitals, and the decimals only where the field has some.
    const Case cases[] = {
        {"a thousand in three digits", "posicao", 1000, "POSICAO (N 3)"},
        {"a sign too many", "posicao", -100, "POSICAO (N 3)"},
        {"rounded up past the width", "posicao", 999.5, "POSICAO (N 3)"},
        {"too many digits before the point", "valor", 1000, "VALOR (N 6.2)"},
        {"not a number", "valor", std::numeric_limits<double>::quiet_NaN(), "VALOR (N 6.2)"},
        {"infinite", "posicao", std::numeric_limits<double>::infinity(), "POSICAO (N 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const Status st = t.putNumber(c.field, c.value);
        EXPECT_EQ(st.code(), Error::TooWide);
        EXPECT_NE(st.message().find(std::string("does not fit field ") + c.says), std::string::npos)
            << st.message();
        EXPECT_NE(st.message().find("T.DBF"), std::string::npos) << st.message();
    }
    EXPECT_EQ(t.text("posicao"), "  7");
    EXPECT_EQ(t.text("valor"), "  1.50");
    // The widest numbers that fit are stored.
    ASSERT_TRUE(t.putNumber("posicao", 999).ok());
    // Six characters with the sign, exactly the width.
    ASSERT_TRUE(t.putNumber("valor", -99.99).ok());
    EXPECT_EQ(t.text("posicao"), "999");
    EXPECT_EQ(t.text("valor"), "-99.99");
}

// A field name the table does not have is the caller's error: a debug build
// stops at it; otherwise a write fails and a read reports it through
// fieldError(), naming the table and the field, instead of a silent blank.
TEST_F(TableTest, UnknownFieldNameIsReportedAsTheCallersError)
{
    Table& t = open();
    ASSERT_TRUE(t.append().ok());
    EXPECT_TRUE(t.fieldError().ok());
    EXPECT_EQ(t.fieldIndex("nPortaIP"), -1) << "asking is no error";
    EXPECT_TRUE(t.fieldError().ok());

    // In a debug build the block runs in a child process that must die with the given text; with
    // NDEBUG it runs in this process and the expectations inside it count.
    EXPECT_DEBUG_DEATH(
        {
            const Status st = t.putNumber("posicoa", 1);
            EXPECT_EQ(st.code(), Error::NoSuchField);
            EXPECT_NE(st.message().find("ARQ001.DBC: table ARQ has no field \"posicoa\""),
                      std::string::npos)
                << st.message();
        },
        "ARQ has no field \"posicoa\"");
    // Unknown reads give the empty value of their type. The failed write above returned its own
    // Status and must not take the place in fieldError(), which has to name nPortaIP.
    EXPECT_DEBUG_DEATH(
        {
            EXPECT_EQ(t.number("nPortaIP"), 0);
            EXPECT_EQ(t.text("textos"), "");
            EXPECT_FALSE(t.logical("vaicomm"));
            EXPECT_TRUE(t.date("dia").empty());
            const Status st = t.fieldError();
            EXPECT_EQ(st.code(), Error::NoSuchField);
            // The first unknown name read is the one reported.
            EXPECT_NE(st.message().find("ARQ001.DBC: table ARQ has no field \"nPortaIP\""),
                      std::string::npos)
                << st.message();
        },
        "ARQ has no field \"nPortaIP\"");
    // Names differing only in case are the same field, no error.
    EXPECT_EQ(t.number("POSICAO"), 0);
}

TEST_F(TableTest, SecondOpenOfTheSameFileIsInUse)
{
    open();
    Workspace other;
    Status st = other.open("X", path);
    EXPECT_EQ(st.code(), Error::InUse);
    EXPECT_NE(st.message().find("ARQ001.DBC"), std::string::npos);
    // The same workspace gets no exception: a file already open is refused under a second alias
    // too.
    EXPECT_EQ(ws.open("Y", path).code(), Error::InUse);
    // The file "other" does not exist, yet the answer is AliasInUse, so the alias is checked
    // before the file is looked for.
    EXPECT_EQ(ws.open("arq", dir.file("other")).code(), Error::AliasInUse);
    ASSERT_TRUE(ws.close("ARQ").ok());
    // The refused open left alias X free in the other workspace, and closing the table released
    // the file.
    EXPECT_TRUE(other.open("X", path).ok());
}

TEST_F(TableTest, FailedOpensNameTheFileAndTheReason)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Error code;
    };
    const Case cases[] = {
        {"missing", {}, Error::NotFound},
        {"empty", {0x00}, Error::NotATable},
        {"text", std::vector<std::uint8_t>(100, 'x'), Error::NotATable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = dir.file(std::string(c.name) + ".DBC");
        // The missing case must find no file, so nothing is written for it. The case named empty
        // is a file of one zero byte.
        if (c.code != Error::NotFound)
            test::writeBytes(p, c.bytes);
        Status st = ws.open("T", p);
        EXPECT_EQ(st.code(), c.code);
        EXPECT_NE(st.message().find(c.name), std::string::npos) << st.message();
        // A failed open must leave the alias free, as the next case uses T again.
        EXPECT_FALSE(ws.isOpen("T"));
    }
}

TEST_F(TableTest, DeletedRecordsAreHiddenFromEveryWalk)
{
    Table& t = open();
    appendLines(t, {1, 2, 3, 4});
    ASSERT_TRUE(t.goTo(1).ok());
    ASSERT_TRUE(t.deleteRecord().ok());
    ASSERT_TRUE(t.goTo(3).ok());
    ASSERT_TRUE(t.deleteRecord().ok());
    EXPECT_EQ(walk(t), (std::vector<std::uint32_t>{2, 4}));
    ASSERT_TRUE(t.goBottom().ok());
    EXPECT_EQ(t.recNo(), 4u);
    // Steps over deleted record 3, so one step back from 4 lands on 2.
    ASSERT_TRUE(t.skip(-1).ok());
    EXPECT_EQ(t.recNo(), 2u);
    // Only deleted record 1 lies before 2, so the move sets bof and stays on 2 instead of failing.
    ASSERT_TRUE(t.skip(-1).ok());
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_EQ(t.keyCount(), 2u);
    // The setting belongs to the workspace and takes effect on a table that is already open.
    ws.setDeletedHidden(false);
    EXPECT_EQ(walk(t), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

TEST_F(TableTest, SkipPastTheEndAndBackFromEof)
{
    Table& t = open();
    appendLines(t, {1, 2, 3});
    ASSERT_TRUE(t.goTop().ok());
    // Five steps from record 1 stop at the end position, 3 + 1 = 4, not at 6.
    ASSERT_TRUE(t.skip(5).ok());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 4u);
    EXPECT_EQ(t.text("texto"), std::string(256, ' '));
    ASSERT_TRUE(t.skip(-1).ok());
    EXPECT_EQ(t.recNo(), 3u);
    // Going to a record that does not exist succeeds and lands at the end; only the write that
    // follows is refused.
    ASSERT_TRUE(t.goTo(9).ok());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.putText("texto", "x").code(), Error::BadArgument);
}

TEST_F(TableTest, PackRemovesDeletedRecordsAndRenumbers)
{
    Table& t = open();
    appendLines(t, {1, 2, 3, 4});
    ASSERT_TRUE(t.goTo(2).ok());
    ASSERT_TRUE(t.deleteRecord().ok());
    ASSERT_TRUE(t.pack().ok());
    EXPECT_EQ(t.recCount(), 3u);
    std::vector<double> positions;
    // walk() has finished its list before the loop starts, so moving the cursor in the body cannot
    // disturb it.
    for (auto r : walk(t)) {
        ASSERT_TRUE(t.goTo(r).ok());
        positions.push_back(t.number("posicao"));
    }
    EXPECT_EQ(positions, (std::vector<double>{1, 3, 4}));
    ASSERT_TRUE(ws.close("ARQ").ok());
    Table& r = open();
    EXPECT_EQ(r.recCount(), 3u);
    // Header, three records and the end-of-file byte: 194 + 828 + 1 = 1023, so the packed file
    // really shrank.
    EXPECT_EQ(test::readBytes(path).size(), 194u + 3 * 276 + 1);
}

TEST_F(TableTest, ZapEmptiesTheTable)
{
    Table& t = open();
    appendLines(t, {1, 2});
    ASSERT_TRUE(t.zap().ok());
    EXPECT_EQ(t.recCount(), 0u);
    EXPECT_TRUE(t.eof());
    ASSERT_TRUE(ws.closeAll().ok());
    // Only the 194-byte header and the end-of-file byte remain.
    EXPECT_EQ(test::readBytes(path).size(), 195u);
    Table& r = open();
    EXPECT_EQ(r.recCount(), 0u);
}

TEST_F(TableTest, CreateRefusesAnExistingFileAndBadFields)
{
    EXPECT_FALSE(createTable(path, test::lineFields()).ok());
    struct Case {
        const char* name;
        std::vector<FieldDef> fields;
    };
    // The long name has 11 characters, and "a" and "A" count as the same name even though their
    // types differ.
    const Case cases[] = {
        {"none", {}},
        {"long name", {{"abcdefghijk", FieldType::Character, 1, 0}}},
        {"twice", {{"a", FieldType::Character, 1, 0}, {"A", FieldType::Numeric, 2, 0}}},
        {"wide number", {{"n", FieldType::Numeric, 21, 0}}},
        {"zero width", {{"c", FieldType::Character, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status st = createTable(dir.file("bad.dbf"), c.fields);
        EXPECT_EQ(st.code(), Error::BadArgument);
        // A refusal must leave no file behind; a leftover would also make the next case fail for
        // an existing file instead of its fields.
        EXPECT_FALSE(fileExists(dir.file("bad.dbf")));
    }
}

TEST_F(TableTest, BackslashSeparatesDirectories)
{
    std::filesystem::create_directory(dir.path() / "ARQUIVOS");
    const std::string p = dir.path().string() + "/ARQUIVOS\\ENVIAR.DBC";
    ASSERT_TRUE(createTable(p, test::lineFields()).ok());
    // On POSIX the standard library takes a backslash as an ordinary character, so this finds the
    // file only if createTable turned it into a separator.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ARQUIVOS" / "ENVIAR.DBC"));
    EXPECT_TRUE(fileExists(p));
    EXPECT_TRUE(ws.open("ENV", p).ok());
}

} // namespace
} // namespace dbf
