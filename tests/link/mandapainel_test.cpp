/*
 * Sends panels through MANDAPAINEL and checks both results of a send: the bytes that reach the
 * link and the rows left in the ENV table. The fixture copies data files into a work directory,
 * openPanel opens a panel's lines as ARQ and takes the send context, and only then can a test edit
 * CFG or ARQ and send. A pseudo-terminal standing for COM1 or a local TCP listener receives the
 * frame. ARQ, ENV and CFG live in the one global workspace, so the table state left by one step is
 * what the next step meets.
 */
#include "link/frame.h"
#include "link/pause.h"
#include "link/send_context.h"
#include "link/transmission.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "store/data_files.h"
#include "tests/net/tcp_listener.h"
#include "tests/store/data_dir.h"
#include "tests/support/gui_box_answerer.h"
#include "tests/support/pty.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using storetest::WorkDir;

// The fixture ARQ002 in index order: record 2 (posicao 1), record 1 (2),
// records 4 and 5 (both 3, record order); record 3 (also 3) is deleted.
const std::string kArq002Frame =
    "[L2][SRBOM DIA     ][P3][SRPROMOCAO    ][P3][H][P5][RMOFERTA DO DIA            ][L][F]";

std::string padded(std::string text)
{
    // A text field reads back at its full width, so an expected value needs its trailing blanks to
    // compare equal.
    text.resize(lnk::kTextWidth, ' ');
    return text;
}

// Holds the send context as a copy taken when the panel opens. Later edits to CFG do not change
// m_ctx, yet they do steer the link, because the choice between serial and TCP is read from the
// table at send time.
class MandaPainel : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.copyFixtures();
        // The pause length is process-wide state. With zero the TCP sends here do not wait, and
        // TearDown must put the real length back for the tests that follow.
        lnk::setPauseLengthForTests(std::chrono::milliseconds(0));
    }
    void TearDown() override { lnk::setPauseLengthForTests(lnk::kPauseLength); }

    // What the line editor does when it opens a panel: the line table with
    // its index as ARQ, then the send context (ENV and CFG opened).
    void openPanel(int panel)
    {
        // The index goes on after the table is open and before any send, since frame order comes
        // from it. The function returns void because the ASSERT macros leave with a bare return,
        // which ends this helper and not the calling test.
        dbf::Workspace& ws = dbf::workspace();
        ASSERT_TRUE(ws.open("ARQ", store::panelFiles(panel).table).ok());
        ASSERT_TRUE(ws.table("ARQ")->attachIndex(store::panelFiles(panel).index).ok());
        store::Result opened;
        m_ctx = lnk::openSendContext(&opened);
        ASSERT_TRUE(opened.ok());
        ASSERT_TRUE(ws.isOpen("CFG"));
        ASSERT_TRUE(ws.isOpen("ENV"));
    }

    // Dereferences the workspace's pointer unchecked, so the alias must be open: call it after
    // openPanel and not after closing that table.
    dbf::Table& table(const char* alias) { return *dbf::workspace().table(alias); }

    // Needs CFG open, so it comes after openPanel. Setting vaicomm to false is what moves the send
    // from the serial port to TCP; the address and port alone would not.
    void useTcp(int port)
    {
        dbf::Table& cfg = table("CFG");
        ASSERT_TRUE(cfg.goTo(1).ok());
        ASSERT_TRUE(cfg.putLogical("vaicomm", false).ok());
        ASSERT_TRUE(cfg.putText("endTCPIP", "127.0.0.1").ok());
        ASSERT_TRUE(cfg.putNumber("nPortaIP", port).ok());
        ASSERT_TRUE(cfg.commit().ok());
    }

    WorkDir m_dir;
    lnk::SendContext m_ctx;
};

TEST_F(MandaPainel, SendContextComesFromConfigurationRecordOne)
{
    openPanel(1);
    // The table holds only the digit of the port; the context carries it with "COM" in front, so a
    // stored blank gives "COM " further down.
    EXPECT_EQ(m_ctx.CPORTACOM, "COM1");
    EXPECT_EQ(m_ctx.CTAMBYTES, 12);
    EXPECT_EQ(m_ctx.CFINALCOD, "F");
    EXPECT_EQ(m_ctx.CVELOCIDR, "R");
    EXPECT_EQ(m_ctx.CVELOCIDM, "M");
    EXPECT_EQ(m_ctx.CVELOCIDL, "L");

    // Blank fields: the port digit and the end code stay as stored, the
    // speed letters lose their blanks.
    dbf::Table& cfg = table("CFG");
    ASSERT_TRUE(cfg.goTo(1).ok());
    for (const char* f : {"portacom", "finalcod", "velocidR", "velocidM", "velocidL"})
        ASSERT_TRUE(cfg.putText(f, " ").ok());
    ASSERT_TRUE(cfg.putNumber("tambytes", 8).ok());
    // Going to the bottom and skipping once more leaves the table past its last record, the
    // position least like record 1.
    ASSERT_TRUE(cfg.goBottom().ok()); // the context is read from record 1 wherever the table stands
    (void)cfg.skip();
    const lnk::SendContext blank = lnk::openSendContext();
    EXPECT_EQ(blank.CPORTACOM, "COM ");
    EXPECT_EQ(blank.CTAMBYTES, 8);
    EXPECT_EQ(blank.CFINALCOD, " ");
    EXPECT_EQ(blank.CVELOCIDR, "");
    EXPECT_EQ(blank.CVELOCIDM, "");
    EXPECT_EQ(blank.CVELOCIDL, "");
}

TEST_F(MandaPainel, SendsTheFixtureLinesInIndexOrderOverTheSerialPort)
{
    // The variable must name the pseudo-terminal before the send opens COM1; the real device is
    // not touched.
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    openPanel(2);

    // Rows of an earlier send, which the call removes.
    dbf::Table& env = table("ENV");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(env.append().ok());
        ASSERT_TRUE(env.putText("comando", "Fixa").ok());
    }
    ASSERT_TRUE(env.commit().ok());

    testgui::BoxAnswerer boxes; // "N" asks for no box; one would fail the test, not hang it
    EXPECT_TRUE(lnk::MANDAPAINEL("[L2]", m_ctx, "N"));
    EXPECT_TRUE(boxes.records().empty());
    // The transmission has ended when MANDAPAINEL returns: every byte is there.
    EXPECT_EQ(pty.read(kArq002Frame.size()), kArq002Frame);
    // The read above stops at the expected length, so this one looks for a surplus byte and must
    // time out empty.
    EXPECT_EQ(pty.read(1, std::chrono::milliseconds(20)), "");
    EXPECT_TRUE(table("ARQ").eof()) << "the line table ends past its last line";

    struct Row {
        double posicao;
        std::string comando;
        std::string efeito;
        double tempo;
        std::string conteudo;
    };
    // One row per line of the panel, not per command: "Subir" fills two 12-character commands in
    // the frame, "BOM DIA" and "PROMOCAO", but leaves a single row with the whole text. A tempo of
    // 0 is stored as 0 and gives no [P] command, as with "Rolar" and "Limpar".
    const std::vector<Row> expected = {
        {1, "Subir         ", "R", 3, padded("BOM DIA     PROMOCAO")},
        {2, "Hor\xE1rio       ", " ", 5,
         padded("Hor\xA0rio")}, // name as stored, text in code page 850
        {3, "Rolar         ", "M", 0, padded("OFERTA DO DIA")},
        {3, "Limpar        ", " ", 0, padded("Limpar")},
    };
    ASSERT_EQ(env.recCount(), expected.size());
    ASSERT_TRUE(env.goTop().ok());
    for (const Row& row : expected) {
        SCOPED_TRACE("send table record " + std::to_string(env.recNo()));
        ASSERT_FALSE(env.eof());
        EXPECT_EQ(env.number("posicao"), row.posicao);
        EXPECT_EQ(env.text("comando"), row.comando);
        EXPECT_EQ(env.text("efeito"), row.efeito);
        EXPECT_EQ(env.number("tempo"), row.tempo);
        EXPECT_EQ(env.text("conteudo"), row.conteudo);
        ASSERT_TRUE(env.skip().ok());
    }
    // Four rows and four skips must end exactly past the last record.
    EXPECT_TRUE(env.eof());
}

TEST_F(MandaPainel, FrameAndCopyCarryTheTextInCodePage850)
{
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    openPanel(1);
    struct Line {
        double posicao;
        const char* comando;
        const char* efeito;
        double tempo;
        const char* texto; // Windows-1252
        bool deleted;
    };
    // Appended out of order on purpose. The index gives posicao 2, 2, 5, and the two equal ones
    // keep the order they were appended in; the deleted line with posicao 1 would come first if it
    // were sent.
    const Line lines[] = {
        {5, "Rolar", "L", 0, "\x93PROMO\xC7\xC3O\x94 \x80 5", false},
        {2, "Fixa", "R", 1, "A\xC7\xC3O \xC9 J\xC1", false},
        {2, "Piscando", " ", 2, "\xE0\xE9\xED\xF3\xFA\xE7", false},
        {1, "Fixa", " ", 9, "APAGADA", true},
    };
    dbf::Table& arq = table("ARQ");
    for (const Line& l : lines) {
        ASSERT_TRUE(arq.append().ok());
        ASSERT_TRUE(arq.putNumber("posicao", l.posicao).ok());
        ASSERT_TRUE(arq.putText("comando", l.comando).ok());
        ASSERT_TRUE(arq.putText("efeito", l.efeito).ok());
        ASSERT_TRUE(arq.putNumber("tempo", l.tempo).ok());
        ASSERT_TRUE(arq.putText("texto", l.texto).ok());
        if (l.deleted) {
            ASSERT_TRUE(arq.deleteRecord().ok());
        }
    }
    ASSERT_TRUE(arq.commit().ok());

    // Byte 0x80 shows why the conversion matters: in Windows-1252 it is the euro sign, sent here
    // as "E", while in code page 850 it is the capital C with cedilla that 0xC7 turns into. Curly
    // quotes become straight ones. "Fixa" and "Piscando" texts are filled to 12 characters, and a
    // blank efeito adds no speed letter after the B.
    const std::string frame = "[L1]"
                              "[MRA\x80\xC7O \x90 J\xB5   ][P1]"
                              "[B\x85\x82\xA1\xA2\xA3\x87      ][P2]"
                              "[RL\"PROMO\x80\xC7O\" E 5            ][F]";
    testgui::BoxAnswerer boxes; // no flag, no box
    EXPECT_TRUE(lnk::MANDAPAINEL("[L1]", m_ctx));
    EXPECT_TRUE(boxes.records().empty());
    EXPECT_EQ(pty.read(frame.size()), frame);
    EXPECT_EQ(pty.read(1, std::chrono::milliseconds(20)), "");

    dbf::Table& env = table("ENV");
    std::vector<std::string> texts;
    for (dbf::Status s = env.goTop(); s.ok() && !env.eof(); s = env.skip())
        texts.push_back(env.text("conteudo"));
    // The copy holds the converted text without the frame's command and speed letters, filled to
    // the field's width.
    EXPECT_EQ(texts, (std::vector<std::string>{padded("A\x80\xC7O \x90 J\xB5"),
                                               padded("\x85\x82\xA1\xA2\xA3\x87"),
                                               padded("\"PROMO\x80\xC7O\" E 5")}));
}

TEST_F(MandaPainel, EmptyPanelStillSendsAddressAndEndCommand)
{
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    openPanel(4);
    testgui::BoxAnswerer boxes;
    // The answer is queued before the send because the box opens inside the call and waits there.
    boxes.answer(QMessageBox::Ok);
    EXPECT_TRUE(lnk::MANDAPAINEL("[L4]", m_ctx, "S"));
    EXPECT_EQ(pty.read(7), "[L4][F]");
    EXPECT_EQ(pty.read(1, std::chrono::milliseconds(20)), "");
    ASSERT_EQ(boxes.records().size(), 1u);
    // The count covers the whole frame, brackets included: "[L4]" is 4 bytes and "[F]" is 3, so 7.
    EXPECT_EQ(boxes.records()[0].text.toStdString(), "   7 bytes Transmitidos   ");
    EXPECT_EQ(table("ENV").recCount(), 0u);
}

TEST_F(MandaPainel, DeletedLinesOnlyGiveTheEmptyFrame)
{
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    openPanel(1);
    dbf::Table& arq = table("ARQ");
    for (const char* comando : {"Fixa", "Limpar"}) {
        ASSERT_TRUE(arq.append().ok());
        ASSERT_TRUE(arq.putText("comando", comando).ok());
        ASSERT_TRUE(arq.putText("texto", "APAGADA").ok());
        // Deleting only marks the record, so ARQ still holds two records; the send must look at
        // the mark and not at the record count.
        ASSERT_TRUE(arq.deleteRecord().ok());
    }
    ASSERT_TRUE(arq.commit().ok());

    testgui::BoxAnswerer boxes; // "N" asks for no box
    EXPECT_TRUE(lnk::MANDAPAINEL("[L1]", m_ctx, "N"));
    EXPECT_EQ(pty.read(7), "[L1][F]");
    EXPECT_EQ(pty.read(1, std::chrono::milliseconds(20)), "");
    EXPECT_EQ(table("ENV").recCount(), 0u);
}

TEST_F(MandaPainel, WithoutSerialTheFrameGoesOverTcpWithTheReportFlag)
{
    net_test::LowPortListener listener;
    // The port must fit the two-digit nPortaIP field, so a free port above 99 is of no use and the
    // test is skipped instead.
    if (!listener.ok())
        GTEST_SKIP() << "no port from 1 to 99 free on 127.0.0.1 (or binding them is not allowed)";
    // The serial port is made to work as well, so that a send taking the wrong link would show up
    // in the last check instead of failing to open.
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    openPanel(2);
    useTcp(listener.port());

    struct Case {
        std::string_view name;
        std::optional<std::string> flag;
        bool box;
    };
    // Only the exact text "S" asks for the report box: case and trailing blanks count, and a
    // missing flag acts like "N".
    const Case cases[] = {
        {"no flag", std::nullopt, false},
        {"N", std::string("N"), false},
        {"lower-case s", std::string("s"), false},
        {"S with a blank", std::string("S "), false},
        {"S", std::string("S"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        testgui::BoxAnswerer boxes;
        if (c.box) {
            boxes.answer(QMessageBox::Ok);
        }
        EXPECT_TRUE(lnk::MANDAPAINEL("[L2]", m_ctx, c.flag));
        EXPECT_EQ(listener.receive(), kArq002Frame);
        ASSERT_EQ(boxes.records().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.records()[0].text.toStdString(),
                      lnk::byteCountText(kArq002Frame.size()));
        }
        // The send has left the line table past its end, so each case begins again from the first
        // line.
        ASSERT_TRUE(table("ARQ").goTop().ok());
    }
    EXPECT_EQ(pty.read(1, std::chrono::milliseconds(20)), "") << "nothing went to the serial port";
}

TEST_F(MandaPainel, TablesThatAreNotOpenDoNotStopTheSend)
{
    testsupport::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    testsupport::ScopedEnv port("LUMORA_COM1", pty.slaveName());
    openPanel(2);
    dbf::Workspace& ws = dbf::workspace();
    testgui::BoxAnswerer boxes; // "N" asks for no box; one would fail the test, not hang it

    // Without the send table the lines still make the frame.
    ASSERT_TRUE(ws.close("ENV").ok());
    EXPECT_TRUE(lnk::MANDAPAINEL("[L2]", m_ctx, "N"));
    EXPECT_EQ(pty.read(kArq002Frame.size()), kArq002Frame);

    // Without the line table there are no lines.
    ASSERT_TRUE(ws.close("ARQ").ok());
    EXPECT_TRUE(lnk::MANDAPAINEL("[L2]", m_ctx, "N"));
    // With ARQ closed the frame shrinks to address and end command, the same as for a panel
    // without lines.
    EXPECT_EQ(pty.read(7), "[L2][F]");
    EXPECT_EQ(pty.read(1, std::chrono::milliseconds(20)), "");
}

} // namespace
