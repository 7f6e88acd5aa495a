/*
 * Drives a grid over a real table on disk and checks that the grid's selection and the table's
 * current record stay in step. Lines creates the table in a temporary directory, optionally with
 * an index, and Grid puts a TBrowse over it whose first column notes each row it is asked to draw.
 * Tests move the selection or change the table directly, then repaint and compare three views: the
 * record the table stands on, the rows painted, and the colour read from the pixels. A change made
 * directly in the table is followed by a refresh or a move before the grid is checked.
 */
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/browse.h"
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/push_button.h"
#include "tests/kit/dialog_helpers.h"

#include <QImage>
#include <QPixmap>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kittest::runOpen;

constexpr kit::COLORREF kOdd = 9681566;     // RGB(158, 186, 147)
constexpr kit::COLORREF kEven = 12632256;   // silver
constexpr kit::COLORREF kBelow = 14215660;  // RGB(236, 233, 216)
constexpr kit::COLORREF kSelected = 255;    // red, so it differs from every row colour
constexpr kit::COLORREF kUnfocused = 65280; // green

class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "kit_browse_XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data()))
            m_path = made;
    }
    ~TempDir()
    {
        // The error_code form reports a failed removal through ec instead of throwing out of a
        // destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// A line table whose records are stored in the order `positions` gives;
// the index on posicao puts them in ascending order.
struct Lines {
    // The order of these members matters: table and index are built from dir's path, and dir is
    // destroyed last, so the directory is removed only after the workspace is gone.
    TempDir dir;
    dbf::Workspace workspace;
    std::string table = (dir.path() / "ARQ001.DBC").string();
    std::string index = (dir.path() / "ARQ001.I01").string();

    explicit Lines(const std::vector<int>& positions, bool indexed)
    {
        const std::vector<dbf::FieldDef> fields = {
            {"posicao", dbf::FieldType::Numeric, 3, 0},
            {"texto", dbf::FieldType::Character, 20, 0},
        };
        // These checks are EXPECT because ASSERT returns from the function with a value
        // expression, which a constructor does not allow.
        EXPECT_TRUE(dbf::createTable(table, fields).ok());
        EXPECT_TRUE(workspace.open("ARQ", table).ok());
        dbf::Table* t = workspace.table("ARQ");
        // Records are appended in the order given, so with {3, 1, 4, 2} record 1 holds posicao 3,
        // and only an index can show the lines as 1, 2, 3, 4.
        for (int p : positions) {
            EXPECT_TRUE(t->append().ok());
            EXPECT_TRUE(t->putNumber("posicao", p).ok());
            EXPECT_TRUE(t->putText("texto", "linha " + std::to_string(p)).ok());
        }
        EXPECT_TRUE(t->commit().ok());
        if (indexed) {
            EXPECT_TRUE(t->createIndex(index, "posicao").ok());
        }
        // The appends leave the table on the last record written; every test starts from the first
        // one in the current order instead.
        EXPECT_TRUE(t->goTop().ok());
    }
    [[nodiscard]] dbf::Table& arq() const { return *workspace.table("ARQ"); }
    [[nodiscard]] int current() const { return int(arq().number("posicao")); }
};

const kit::TFont& fixedFont()
{
    // A static font outlives each grid that is told to use it.
    static const kit::TFont font("Courier New", 8, 14);
    return font;
}

// The line editor's grid, in small: rows 20 pixels high under a 20-pixel header.
struct Grid {
    std::unique_ptr<kit::TDialog> dlg = std::make_unique<kit::TDialog>(
        0, 0, 300, 400, "  Grade", nullptr, nullptr, kit::DialogStyle::Standard, "grid_dialog");
    kit::TBrowse* browse = nullptr;
    kit::TPushButton* button = nullptr;
    std::vector<int> painted; // posicao of every row the content function was asked for

    explicit Grid(Lines& lines)
    {
        // 6 rows fit: (140 - 20) / 20 in the viewport, whatever its frame
        browse =
            new kit::TBrowse(dlg.get(), "lines_browse", 5, 5, 150, 72, "ARQ", &lines.workspace);
        browse->useFont(fixedFont());
        browse->setHeaderHeight(20);
        browse->setRowHeight(20);
        // The content function captures this to reach painted, so a Grid must not be moved once
        // built. Noting the number here shows which records were drawn, and in what order, without
        // reading text from pixels.
        browse->addColumn({"Lin ", 30,
                           [this](const dbf::Table& t) {
                               const int p = int(t.number("posicao"));
                               painted.push_back(p);
                               return std::to_string(p);
                           },
                           kit::Align::Right});
        browse->addColumn({"Texto", 100, [](const dbf::Table& t) { return t.text("texto"); }});
        // The colour functions receive the row's place counted from 1, not its posicao or its line
        // on screen: the first row is place 1 and takes kOdd, the second takes kEven.
        browse->setRowColors([](std::uint32_t) { return kit::kNavy; },
                             [](std::uint32_t place) { return place % 2 == 0 ? kEven : kOdd; });
        // Focused and unfocused selections get different colours, so one pixel tells both whether
        // a row is selected and whether the grid has the focus.
        browse->setSelectedColors(kit::kWhite, kSelected);
        browse->setSelectedColorsUnfocused(kit::kWhite, kUnfocused);
        browse->setEmptyColor(kBelow);
        button = new kit::TPushButton(dlg.get(), "button", 120, 5, 50, 12, "Sair");
    }

    std::vector<int> paint()
    {
        // grab paints before it returns, so painted then holds just the rows of this one pass;
        // without the clear, rows from earlier grabs would be mixed in.
        painted.clear();
        (void)browse->viewport()->grab();
        return painted;
    }
    // The background at the right end of a data line, clear of any text.
    kit::COLORREF lineColor(int line)
    {
        // This grab runs the content function too and adds to painted, which is why paint() clears
        // the list itself.
        const QImage image = browse->viewport()->grab().toImage();
        const QRect r = browse->lineRect(line);
        return kit::toColorRef(image.pixelColor(r.right() - 4, r.center().y()));
    }
};

TEST(Browse, ShowsRowsInTheTablesCurrentOrderAndLeavesTheRecordWhereItWas)
{
    struct Case {
        const char* name;
        bool indexed;
        bool descending;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"attached index", true, false, {1, 2, 3, 4}},
        {"index descending", true, true, {4, 3, 2, 1}},
        {"no index: record order", false, false, {3, 1, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines({3, 1, 4, 2}, c.indexed);
        // Reversing the order does not by itself promise a new current record, so goTop follows to
        // stand on the first row expected.
        lines.arq().setDescending(c.descending);
        ASSERT_TRUE(lines.arq().goTop().ok());
        Grid grid(lines);
        runOpen(*grid.dlg, [&] {
            EXPECT_EQ(grid.paint(), c.expected);
            // Drawing has to visit the other records to read them, and must then put the table
            // back on the one it started from.
            EXPECT_EQ(lines.current(), c.expected.front()) << "painting moved the record";
            grid.browse->goDown();
            grid.browse->goDown();
            EXPECT_EQ(grid.paint(), c.expected);
            // Two steps down from the first row give the third: posicao 3 with the index, 2 when
            // it is descending and 4 in record order.
            EXPECT_EQ(lines.current(), c.expected[2]) << "painting moved the record";
        });
    }
}

TEST(Browse, ColoursRowsByTheirPlaceAndTheSelectedRowByFocus)
{
    // The index shows 10, 20, 30. All three numbers are even, so colouring by posicao would make
    // every row kEven, and colouring by record number would make the second row, record 3, kOdd.
    // Only colouring by place passes.
    Lines lines({30, 10, 20}, true);
    Grid grid(lines);
    runOpen(*grid.dlg, [&] {
        ASSERT_EQ(grid.dlg->focusedControl(), grid.browse);
        // The focused colour depends on real keyboard focus, which a widget has only while its
        // window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.dlg.get()));
        ASSERT_TRUE(grid.browse->QWidget::hasFocus());
        EXPECT_EQ(grid.lineColor(0), kSelected);
        EXPECT_EQ(grid.lineColor(1), kEven) << "second place";
        EXPECT_EQ(grid.lineColor(2), kOdd) << "third place";
        EXPECT_EQ(grid.lineColor(3), kBelow) << "below the last row";

        grid.browse->goDown();
        EXPECT_EQ(grid.lineColor(0), kOdd) << "first place, whatever its posicao";
        EXPECT_EQ(grid.lineColor(1), kSelected);

        // The selection stays on the same line when the focus leaves; only its colour changes.
        grid.button->giveFocus();
        EXPECT_EQ(grid.lineColor(1), kUnfocused);
    });
}

TEST(Browse, MovingTheSelectionMovesTheRecord)
{
    // 10 lines stored backwards; the index shows them 1 .. 10, 5 fit at once.
    Lines lines({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, true);
    Grid grid(lines);
    enum class Do { Key, Click, Wheel };
    struct Step {
        const char* name;
        Do how;
        int arg; // key, line clicked, wheel steps (+ up)
        int posicao;
    };
    // The steps form one sequence, each starting where the one before it stopped. A posicao of 0
    // marks a step whose result depends on the page size and is computed in the switch.
    const std::vector<Step> steps = {
        {"Down", Do::Key, Qt::Key_Down, 2},
        {"Down again", Do::Key, Qt::Key_Down, 3},
        {"Up", Do::Key, Qt::Key_Up, 2},
        {"End", Do::Key, Qt::Key_End, 10},
        {"Down at the end", Do::Key, Qt::Key_Down, 10},
        {"Home", Do::Key, Qt::Key_Home, 1},
        {"Up at the top", Do::Key, Qt::Key_Up, 1},
        {"Page Down", Do::Key, Qt::Key_PageDown, 0}, // one page: computed below
        {"click on the first line", Do::Click, 0, 0},
        {"wheel down two", Do::Wheel, -2, 0},
    };
    runOpen(*grid.dlg, [&] {
        const int page = grid.browse->fullRows();
        ASSERT_GE(page, 3);
        // Page Down starts from 1 and must land on 1 + page, which stays within the ten lines only
        // while page is below 10.
        ASSERT_LT(page, 10);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            const int before = lines.current();
            const int lineBefore = grid.browse->selectedLine();
            int expected = s.posicao;
            switch (s.how) {
            case Do::Key:
                kittest::key(*grid.dlg, Qt::Key(s.arg));
                if (s.arg == Qt::Key_PageDown)
                    expected = before + page;
                break;
            case Do::Click:
                QTest::mouseClick(grid.browse->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  grid.browse->lineRect(s.arg).center());
                expected = before - lineBefore + s.arg;
                break;
            case Do::Wheel: {
                // One wheel notch is 120 units and positive means up, so -2 steps send -240 and
                // the record moves two forward: expected is before + 2.
                QWheelEvent wheel(QPointF(20, 40),
                                  grid.browse->viewport()->mapToGlobal(QPointF(20, 40)), QPoint(),
                                  QPoint(0, 120 * s.arg), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                // sendEvent handles the event before it returns, so the checks below can follow
                // without waiting.
                QCoreApplication::sendEvent(grid.browse->viewport(), &wheel);
                expected = before - s.arg;
                break;
            }
            }
            EXPECT_EQ(lines.current(), expected);
            // The scroll bar counts positions in the current order, not record numbers: posicao 1
            // is stored as record 10 but is key number 1.
            EXPECT_EQ(grid.browse->verticalScrollBar()->value(), int(lines.arq().keyNo()));
            std::vector<int> shown = grid.paint();
            // Guards the indexing on the next line: the selected line must be among the rows just
            // painted.
            ASSERT_GT(int(shown.size()), grid.browse->selectedLine());
            EXPECT_EQ(shown[std::size_t(grid.browse->selectedLine())], expected)
                << "the selected line shows the current record";
        }
    });
}

TEST(Browse, RefreshAndGoTopFollowChangesOfTheTable)
{
    Lines lines({1, 2, 3}, true);
    Grid grid(lines);
    runOpen(*grid.dlg, [&] {
        grid.browse->goBottom();
        EXPECT_EQ(lines.current(), 3);
        // The table is emptied without the grid's knowledge; refresh has to cope with a selection
        // whose record no longer exists.
        ASSERT_TRUE(lines.arq().zap().ok());
        grid.browse->refresh();
        EXPECT_TRUE(grid.paint().empty());
        EXPECT_EQ(grid.lineColor(0), kBelow) << "an empty table shows only the area below the rows";

        // Appended as 2 then 1, so goTop reaches 1 only if the index is still followed after the
        // zap.
        for (int p : {2, 1}) {
            ASSERT_TRUE(lines.arq().append().ok());
            ASSERT_TRUE(lines.arq().putNumber("posicao", p).ok());
        }
        grid.browse->goTop();
        EXPECT_EQ(lines.current(), 1);
        EXPECT_EQ(grid.paint(), (std::vector<int>{1, 2}));
        EXPECT_EQ(grid.browse->selectedLine(), 0);

        // Past the end (as a send leaves the table): nothing is selected and
        // painting leaves the table past the end.
        ASSERT_TRUE(lines.arq().goBottom().ok());
        // Skipping one past the last record puts the table at its end, where no record is current.
        ASSERT_TRUE(lines.arq().skip(1).ok());
        ASSERT_TRUE(lines.arq().eof());
        EXPECT_EQ(grid.paint(), (std::vector<int>{1, 2}));
        EXPECT_TRUE(lines.arq().eof());
        EXPECT_NE(grid.lineColor(0), kSelected);
        EXPECT_EQ(grid.browse->selectedLine(), -1);
    });
}

TEST(Browse, SelectionFollowsARecordMovedBehindTheGrid)
{
    Lines lines({1, 2, 3, 4, 5}, true);
    Grid grid(lines);
    runOpen(*grid.dlg, [&] {
        for (int i = 0; i < 3; ++i)
            grid.browse->goDown();
        EXPECT_EQ(grid.browse->selectedLine(), 3);
        // The screen makes the first line current itself, then refreshes.
        ASSERT_TRUE(lines.arq().goTop().ok());
        grid.browse->refresh();
        EXPECT_EQ(grid.browse->selectedLine(), 0);
        EXPECT_EQ(grid.lineColor(0), kSelected);
        // The step starts from the table's record, so it reaches 2; a grid that remembered its old
        // line would go on to 5.
        grid.browse->goDown();
        EXPECT_EQ(grid.browse->selectedLine(), 1);
        EXPECT_EQ(lines.current(), 2);
        EXPECT_EQ(grid.lineColor(1), kSelected);
    });
}

} // namespace

namespace {

TEST(Browse, CellsAreFramedAndTakeSeveralLinesInsideTheirMargin)
{
    Lines lines({1}, true);
    kit::TDialog dlg(0, 0, 300, 400, "  Grade", nullptr, nullptr, kit::DialogStyle::Standard,
                     "grid_dialog");
    auto* browse = new kit::TBrowse(&dlg, "lines_browse", 5, 5, 150, 72, "ARQ", &lines.workspace);
    browse->useFont(fixedFont());
    browse->setHeaderHeight(20);
    browse->setRowHeight(45);
    browse->setCellMargin(2);
    constexpr kit::COLORREF kFrame = 255;
    browse->setFrameColor(kFrame);
    browse->setRowColors([](std::uint32_t) { return kit::kBlack; },
                         [](std::uint32_t) { return kit::kWhite; });
    // The only row is also the selected one, so the selection gets the same black on white;
    // otherwise its own colours would disturb the search for dark text below.
    browse->setSelectedColors(kit::kBlack, kit::kWhite);
    browse->setSelectedColorsUnfocused(kit::kBlack, kit::kWhite);
    browse->addColumn(
        {"Comando", 85, [](const dbf::Table&) { return std::string("Abrir\r\nCentro"); }});
    // A column may be added without a content function; it is here to reach the right edge of the
    // grid.
    browse->addColumn({"Texto", 100, {}});
    browse->resize(300, 200);
    const QImage image = browse->viewport()->grab().toImage();
    // The first data cell lies under the 20-pixel header: x runs from 0 to 84 and y from 20 to 64,
    // because QRect's right and bottom are the last pixels inside.
    const QRect cell(0, 20, 85, 45);

    EXPECT_EQ(kit::toColorRef(image.pixelColor(cell.right(), cell.center().y())), kFrame);
    EXPECT_EQ(kit::toColorRef(image.pixelColor(cell.center().x(), cell.bottom())), kFrame);
    EXPECT_EQ(kit::toColorRef(image.pixelColor(0, cell.center().y())), kFrame);
    EXPECT_EQ(kit::toColorRef(image.pixelColor(40, 19)), kFrame) << "the header cell is framed too";
    EXPECT_EQ(kit::toColorRef(image.pixelColor(40, 0)), kFrame);
    EXPECT_EQ(image.pixelColor(40, 10).rgb() != QColor(Qt::white).rgb(), true);

    // Collects the rows of the cell that have a dark pixel between columns x0 and x1, with x1 left
    // out. The cell's first and last rows are skipped.
    auto inkRows = [&](int x0, int x1) {
        std::vector<int> rows;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
            for (int x = x0; x < x1; ++x) {
                if (image.pixelColor(x, y).lightness() < 128) {
                    rows.push_back(y);
                    // One dark pixel is enough, so each row is listed once and in rising order,
                    // which makes front and back the top and bottom of the text.
                    break;
                }
            }
        }
        return rows;
    };
    const std::vector<int> ink = inkRows(2, cell.right());
    ASSERT_FALSE(ink.empty());
    // The cell's middle is y = 42. Text drawn on a single line could not be relied on to pass this
    // check and the next one by this cell's height alone.
    EXPECT_LT(ink.front(), cell.center().y()) << "a first line above the middle";
    EXPECT_GT(ink.back(), cell.center().y()) << "a second line below the middle";
    EXPECT_TRUE(inkRows(1, 2).empty()) << "nothing inside the margin (2 pixels from the cell edge)";
    // The last column reaches the right edge of the grid.
    EXPECT_EQ(kit::toColorRef(image.pixelColor(image.width() - 1, cell.center().y())), kFrame);
}

} // namespace
