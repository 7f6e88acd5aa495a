/*
 * Checks two routines that hand results to their caller through named values instead of a return
 * value. PCPFCGC stores a laid-out company or individual number under the name it is given, and
 * PCRIA stores one value for each field of the current table under a prefix plus the field name.
 * The tests call the routine and read back with namedValue, which finds a name in any case. The
 * PCRIA tests depend on the table and the record that SetUp leaves current.
 */
#include "tests/ui/f_bib_fixture.h"

#include "platform/dbf/table.h"
#include "ui/f_bib.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using ui::Value;

class PCPFCGC : public fbibtest::SharedRoutines {};

TEST_F(PCPFCGC, LaysOutTheDigitsAsACompanyOrAnIndividualNumber)
{
    struct Case {
        std::string_view name;
        Value number;
        std::string expected;
    };
    // Fourteen digits give the company layout of 18 characters. Other counts give the individual
    // layout, 14 characters at full length, then four blanks. It cuts the digits into groups of 3,
    // 3, 3 and 2, so "123" fills the first group and leaves "123..-". A blank text becomes eleven
    // zeros, but "abc" is not blank and leaves bare separators.
    const Case cases[] = {
        {"a blank text: eleven zeros", "   ", "000.000.000-00    "},
        {"an empty text", "", "000.000.000-00    "},
        {"tabs and line breaks are blank too", " \t\r\n", "000.000.000-00    "},
        {"the number 0", 0, "000.000.000-00    "},
        {"a company, bare digits", "12345678000195", "12.345.678/0001-95"},
        {"a company, written with separators", "12.345.678/0001-95", "12.345.678/0001-95"},
        {"an individual", "12345678909", "123.456.789-09    "},
        {"an individual with separators", "123.456.789-09", "123.456.789-09    "},
        {"three digits: the separators and blanks remain", "123", "123..-    "},
        {"no digit at all", "abc", "..-    "},
        {"thirteen digits: the individual layout, digits past the eleventh dropped",
         "1234567890123", "123.456.789-01    "},
        {"fifteen digits", "123456789012345", "123.456.789-01    "},
        {"a number other than 0: its digits", 12345678909.0, "123.456.789-09    "},
        {"a value of another kind counts as empty", true, "000.000.000-00    "},
        {"nothing counts as empty", {}, "000.000.000-00    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The return value is true for each case here, so the outcome has to be read from the
        // named value.
        EXPECT_TRUE(ui::PCPFCGC(c.number, "wCpf"));
        EXPECT_EQ(ui::namedValue("WCPF"), Value(c.expected))
            << "the caller's value, found in any case";
    }
}

TEST_F(PCPFCGC, ANameThatIsNoTextStoresNothing)
{
    // No value, a number and a blank text are not usable names. The call still returns true, and
    // the last check shows that the number 3 was not turned into the name "3".
    for (const Value& name : {Value(), Value(3), Value("   ")}) {
        EXPECT_TRUE(ui::PCPFCGC("12345678909", name));
    }
    // An earlier value under the same name shows that the next call overwrites it.
    ui::setNamedValue("wCpf", "antes");
    EXPECT_TRUE(ui::PCPFCGC("12345678909", " wcpf "));
    EXPECT_EQ(ui::namedValue("WCPF"), Value("123.456.789-09    ")) << "the name without its blanks";
    EXPECT_FALSE(ui::hasNamedValue("3"));
}

// A table with a field of every kind, on its second record.
class PCRIA : public fbibtest::SharedRoutines {
protected:
    void SetUp() override
    {
        fbibtest::SharedRoutines::SetUp();
        openNewTable("CLI", {{"nome", dbf::FieldType::Character, 8, 0},
                             {"valor", dbf::FieldType::Numeric, 6, 2},
                             {"ativo", dbf::FieldType::Logical, 1, 0},
                             {"desde", dbf::FieldType::Date, 8, 0},
                             {"descricaox", dbf::FieldType::Character, 4, 0}});
        table = dbf::workspace().table("CLI");
        for (const char* nome : {"ANA", "BRUNO"}) {
            ASSERT_TRUE(table->append().ok());
            ASSERT_TRUE(table->putText("nome", nome).ok());
            ASSERT_TRUE(table->putNumber("valor", 12.5).ok());
            ASSERT_TRUE(table->putLogical("ativo", true).ok());
            ASSERT_TRUE(table->putDate("desde", {2004, 9, 18}).ok());
            ASSERT_TRUE(table->putText("descricaox", "ok").ok());
        }
        // Values of BRUNO in the tests prove that the current record was read and not the first
        // one.
        ASSERT_TRUE(table->goTo(2).ok());
    }

    dbf::Table* table = nullptr;
};

TEST_F(PCRIA, MakesAValueForEveryFieldOfTheRecord)
{
    ui::setNamedValue("M_NOME", "velho");
    EXPECT_TRUE(ui::PCRIA("m_", false));
    // The field is 8 wide, so "BRUNO" comes with three blanks.
    EXPECT_EQ(ui::namedValue("m_nome"), Value("BRUNO   "))
        << "overwritten, blank-padded to the width";
    EXPECT_EQ(ui::namedValue("M_VALOR"), Value(12.5));
    EXPECT_EQ(ui::namedValue("m_Ativo"), Value(true));
    EXPECT_EQ(ui::namedValue("M_DESDE"), Value(dbf::Date{2004, 9, 18}));
    // The ten letters of "descricaox" lose the last one, and the prefix does not count towards the
    // nine.
    EXPECT_EQ(ui::namedValue("M_DESCRICAO"), Value("ok  "))
        << "the first nine characters of the name";
    EXPECT_FALSE(ui::hasNamedValue("M_DESCRICAOX"));
    EXPECT_EQ(table->recNo(), 2u);
}

TEST_F(PCRIA, ForANewRecordGivesEmptyValuesAndStaysOnTheRecord)
{
    // With true as the second argument each value is the empty one of its field's type: eight
    // blanks, 0, false and an empty date. The prefix is joined as it stands, so "n" and "nome"
    // give NNOME.
    EXPECT_TRUE(ui::PCRIA("n", true));
    EXPECT_EQ(ui::namedValue("NNOME"), Value("        "));
    EXPECT_EQ(ui::namedValue("NVALOR"), Value(0));
    EXPECT_EQ(ui::namedValue("NATIVO"), Value(false));
    EXPECT_EQ(ui::namedValue("NDESDE"), Value(dbf::Date{}));
    EXPECT_EQ(table->recNo(), 2u);
    EXPECT_FALSE(table->eof());
    EXPECT_EQ(table->text("nome"), "BRUNO   ");
}

TEST_F(PCRIA, ArgumentsOfTheWrongKindTakeTheirDefaults)
{
    // 7 is no text, so the prefix is empty. "S" is no logical value, so it counts as false and the
    // record's values are taken.
    EXPECT_TRUE(ui::PCRIA(7, "S"));
    EXPECT_EQ(ui::namedValue("NOME"), Value("BRUNO   ")) << "no prefix, the record's values";
    EXPECT_TRUE(ui::PCRIA());
    EXPECT_EQ(ui::namedValue("valor"), Value(12.5));
}

TEST_F(PCRIA, WithoutACurrentTableMakesNothing)
{
    // With each table closed there is no current one. The call still returns true but stores
    // nothing.
    ASSERT_TRUE(dbf::workspace().closeAll().ok());
    EXPECT_TRUE(ui::PCRIA("m_", true));
    EXPECT_FALSE(ui::hasNamedValue("M_NOME"));
}

} // namespace
