/*
 * Checks that GPRINTER turns a profile section into a list of printer names and, in the same call,
 * rewrites the open table PRN with one record per port. Most tests set the section with
 * useSection, call GPRINTER and compare its list with what records() reads back from the table.
 * The workspace and the profile source are shared by the whole process, so SetUp makes a new PRN
 * and TearDown clears the source for the next test.
 */
#include "tests/ui/f_bib_fixture.h"

#include "link/text.h"
#include "platform/dbf/table.h"
#include "platform/win/profile.h"
#include "tests/support/gui_box_answerer.h"
#include "ui/f_bib.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct PrinterRecord {
    std::string IMPRES, PORTAW, PORTAD;
    // Lets EXPECT_EQ compare whole vectors of records, field by field.
    friend bool operator==(const PrinterRecord&, const PrinterRecord&) = default;
};

// Google Test finds this operator and prints a readable record when a comparison fails, instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const PrinterRecord& r)
{
    return out << "{" << r.IMPRES << " | " << r.PORTAW << " | " << r.PORTAD << "}";
}

// The caller's table PRN, holding an earlier list, and a profile section
// that the test gives: no CUPS server can run here with printers of our
// choosing, so the section comes through the profile's test source.
class GPRINTER : public fbibtest::SharedRoutines {
protected:
    void SetUp() override
    {
        fbibtest::SharedRoutines::SetUp();
        openNewTable("PRN", {{"IMPRES", dbf::FieldType::Character, 120, 0},
                             {"PORTAW", dbf::FieldType::Character, 240, 0},
                             {"PORTAD", dbf::FieldType::Character, 140, 0}});
        dbf::Table* prn = dbf::workspace().table("PRN");
        // One record is there before GPRINTER runs, so a test can tell a replaced list from one
        // added after the old.
        ASSERT_TRUE(prn->append().ok());
        ASSERT_TRUE(prn->putText("IMPRES", "de ontem").ok());
        ASSERT_TRUE(prn->commit().ok());
    }

    void TearDown() override
    {
        win::setProfileSource({});
        fbibtest::SharedRoutines::TearDown();
    }

    static void useSection(win::ProfileSection section)
    {
        // The lambda holds its own copy of the section, because the source is called after this
        // function has returned.
        win::setProfileSource([section] { return section; });
    }

    // Walks the table from the top to its end and leaves it there. Character fields come back
    // padded to their width, hence the trimming.
    static std::vector<PrinterRecord> records()
    {
        dbf::Table* prn = dbf::workspace().table("PRN");
        std::vector<PrinterRecord> all;
        EXPECT_TRUE(prn->goTop().ok());
        for (; !prn->eof(); (void)prn->skip()) {
            all.push_back({std::string(lnk::trimTrailingBlanks(prn->text("IMPRES"))),
                           std::string(lnk::trimTrailingBlanks(prn->text("PORTAW"))),
                           std::string(lnk::trimTrailingBlanks(prn->text("PORTAD")))});
        }
        return all;
    }
};

TEST_F(GPRINTER, APrinterWithTwoPortsIsListedAndRecordedOncePerPort)
{
    // In "winspool,Ne00:,Ne01:" the first item is the driver and the others are ports, stored in
    // capitals without the colon: NE00 and NE01. "Sem Porta" has an empty first port, so it gives
    // neither a list entry nor a record.
    useSection({{"Laser Fiscal", "winspool,Ne00:,Ne01:"},
                {"Etiquetas", "winspool, lpt1: ,,COM2:  "},
                {"Sem Porta", "winspool,"}});
    const std::vector<std::string> list = ui::GPRINTER();
    EXPECT_EQ(list, (std::vector<std::string>{"Laser Fiscal", "Laser Fiscal", "Etiquetas"}));
    const std::vector<PrinterRecord> expected{
        {"Laser Fiscal", "Laser Fiscal,winspool,Ne00:,Ne01:", "Laser Fiscal\\NE00"},
        {"Laser Fiscal", "Laser Fiscal,winspool,Ne00:,Ne01:", "Laser Fiscal\\NE01"},
        // Ports without their blanks, up to the first empty one; the value
        // without its trailing blanks.
        {"Etiquetas", "Etiquetas,winspool, lpt1: ,,COM2:", "Etiquetas\\LPT1"},
    };
    EXPECT_EQ(records(), expected);
}

TEST_F(GPRINTER, AnEmptySectionGivesAnEmptyListAndAnEmptyTable)
{
    useSection({});
    EXPECT_TRUE(ui::GPRINTER().empty());
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(dbf::workspace().table("PRN")->recCount(), 0u)
        << "the earlier list is gone, not just hidden";
}

TEST_F(GPRINTER, ThroughCupsWithNoServerTheListAndTheTableAreEmpty)
{
    // CUPS itself, pointed at an address where nothing can listen, so that a
    // server of the machine cannot answer.
    const std::string socket =
        (fs::temp_directory_path() / "lumora-no-cups-here" / "cups.sock").string();
    ASSERT_FALSE(fs::exists(socket));
    ASSERT_EQ(::setenv("CUPS_SERVER", socket.c_str(), 1), 0);
    // No section is set in this test, so the printers are asked for through CUPS.
    EXPECT_TRUE(ui::GPRINTER().empty());
    EXPECT_TRUE(records().empty());
}

TEST_F(GPRINTER, ALongPrinterNameIsKeptWhole)
{
    const std::string name =
        "Impressora do setor de expedicao " + std::string(60, 'x') + " segundo andar";
    // The name has 33 + 60 + 14 = 107 characters. With "\USB001" it takes 114, which still fits
    // the 140 of PORTAD.
    ASSERT_GT(name.size(), 79u);
    useSection({{name, "winspool,USB001"}});
    EXPECT_EQ(ui::GPRINTER(), std::vector<std::string>{name});
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].PORTAD, name + "\\USB001");
}

TEST_F(GPRINTER, WithoutTheTableThePrintersAreStillListed)
{
    ASSERT_TRUE(dbf::workspace().close("PRN").ok());
    useSection({{"Laser", "winspool,LPT1:"}});
    testgui::BoxAnswerer boxes;
    // The answer is queued before the call, because GPRINTER does not return while its box waits
    // for one.
    boxes.answer(QMessageBox::Ok);
    EXPECT_EQ(ui::GPRINTER(), std::vector<std::string>{"Laser"});
    ASSERT_EQ(boxes.records().size(), 1u);
    EXPECT_EQ(boxes.records()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.records()[0].text.toStdString(),
              "A tabela PRN não está aberta: a lista de impressoras não foi gravada.");
}

} // namespace
