/*
 * Opens the information box through INFOPAINEL and checks its labels, its read-only notice, its
 * focus order and the ways to end it. The box holds the caller until it is closed, so the checks
 * run inside a callback that runScreen calls with the open dialog. Each test asserts the result of
 * run(), since otherwise a box that never opened would pass without one check being made.
 */
#include "tests/ui/lmr_fixture.h"
#include "tests/ui/screen_fixture.h"

#include "platform/dbf/workspace.h"
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/label.h"
#include "platform/kit/multi_get.h"
#include "platform/kit/push_button.h"
#include "tests/kit/dialog_helpers.h"
#include "tests/store/data_dir.h"
#include "tests/ui/get_fixture.h"
#include "ui/infopainel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace {

using screentest::child;
using screentest::openFromMenu;
using screentest::runScreen;

const QString kBox = QStringLiteral("infopainel_dialog");

class InfoPainelTest : public lmrtest::DialogOwner {
protected:
    // The order matters: the base makes the working folder and the data files, then startProgram
    // makes the fonts and the main window that owns the dialog.
    void SetUp() override
    {
        lmrtest::DialogOwner::SetUp();
        startProgram();
    }

    bool run(const std::function<void(kit::TDialog&)>& whileOpen)
    {
        return runScreen(ui::INFOPAINEL, kBox, whileOpen);
    }
};

// Finds the notice by its object name, so renaming the control in the screen breaks these tests.
kit::TMultiGet* notice(kit::TDialog& d)
{
    return child<kit::TMultiGet>(d, "notice");
}

TEST_F(InfoPainelTest, TheBandNamesTheProductTheSystemAndTheRevision)
{
    ASSERT_TRUE(run([](kit::TDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("  Informações"));
        struct Case {
            const char* name;
            QString text;
            bool bold;
        };
        const Case cases[] = {
            {"product_label", QStringLiteral("Lumora 1.09.8"), true},
            {"system_label", QStringLiteral("Sistema Gerenciador de Painel Eletronico"), false},
            {"revision_label", QStringLiteral("Revisão 09/2004."), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto* label = child<kit::TLabel>(d, c.name);
            ASSERT_NE(label, nullptr);
            // The qualified call reads the text held by Qt's own label class, whatever TLabel may
            // declare under that name.
            EXPECT_EQ(label->QLabel::text(), c.text);
            EXPECT_EQ(label->font().bold(), c.bold);
            EXPECT_EQ(label->textColor(), kit::kBlack);
            EXPECT_EQ(label->backgroundColor(), kit::kWhite);
            // Measured with the label's own font, so the wider bold letters of the product line
            // are counted.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(c.text))
                << "the whole text on its one line";
        }
        EXPECT_EQ(notice(d)->textColor(), kit::kBlack);
        EXPECT_EQ(notice(d)->backgroundColor(), kit::GetSysColor(kit::COLOR_BTNFACE));
    }));
}

TEST_F(InfoPainelTest, TheNoticeIsOneParagraphOf316CharactersThatCannotBeEdited)
{
    ASSERT_TRUE(run([](kit::TDialog& d) {
        kit::TMultiGet* text = notice(d);
        ASSERT_NE(text, nullptr);
        const QString shown = text->toPlainText();
        // QString counts UTF-16 units, so an accented letter such as "ç" counts once and not as
        // its two UTF-8 bytes.
        EXPECT_EQ(shown.size(), 316);
        EXPECT_FALSE(shown.contains(QChar('\n')));
        EXPECT_TRUE(shown.contains(QStringLiteral("lei"))) << "on the law that protects it";

        // The notice must have the focus first. Otherwise the keys below would go to the button
        // and unchanged text would prove nothing.
        kittest::click(text);
        ASSERT_EQ(d.focusedControl(), text) << "a click gives it the focus for reading";
        gettest::typeText(text, "abc\xC3\xA9");
        for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Space})
            kittest::key(d, key);
        // Gives Ctrl+V something to paste. Ctrl+A followed by Ctrl+X would then empty the notice
        // if it could be edited.
        QGuiApplication::clipboard()->setText(QStringLiteral("colado"));
        kittest::key(d, Qt::Key_V, Qt::ControlModifier);
        kittest::key(d, Qt::Key_A, Qt::ControlModifier);
        kittest::key(d, Qt::Key_X, Qt::ControlModifier);
        QTest::mouseClick(text->viewport(), Qt::MiddleButton);
        EXPECT_EQ(text->toPlainText(), shown);
        // The Return and Space typed above must not have closed the box either.
        EXPECT_TRUE(d.isVisible());
    }));
}

TEST_F(InfoPainelTest, TheNoticeScrollsAndCanBeSelectedButIsNoTabStop)
{
    ASSERT_TRUE(run([](kit::TDialog& d) {
        kit::TMultiGet* text = notice(d);
        ASSERT_NE(text, nullptr);
        auto* sair = child<kit::TPushButton>(d, "sair_button");
        EXPECT_EQ(d.focusedControl(), sair) << "the box opens with the focus on its one tab stop";
        // With a single tab stop, Tab comes back to the same button.
        kittest::key(d, Qt::Key_Tab);
        EXPECT_EQ(d.focusedControl(), sair);

        // The bar stands whether or not the notice fills the box; at the
        // size of the faces Windows draws, the notice takes five lines and
        // fits.
        QScrollBar* bar = text->verticalScrollBar();
        EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        kittest::click(text);
        // Selects from the clicked place to the end, which also scrolls the end into view.
        kittest::key(d, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        // Holds in both cases: when the notice fits, the maximum equals the value the bar already
        // has.
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_TRUE(text->textCursor().hasSelection());
        // Tab must leave the notice and not be taken as a character of its text.
        kittest::key(d, Qt::Key_Tab);
        EXPECT_EQ(d.focusedControl(), sair);
    }));
}

TEST_F(InfoPainelTest, SairAndTheCloseBoxEndItAndNoFileIsTouched)
{
    enum class End { Sair, CloseBox, Esc };
    struct Case {
        std::string_view name;
        End end;
    };
    const Case cases[] = {{"Sair", End::Sair}, {"close box", End::CloseBox}, {"Esc", End::Esc}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each round, before the box opens, so the comparison afterwards covers just
        // this one opening.
        const auto files = storetest::snapshot("ARQUIVOS");
        bool ended = false;
        ASSERT_TRUE(run([&](kit::TDialog& d) {
            switch (c.end) {
            case End::Sair: kittest::click(child<QWidget>(d, "sair_button")); break;
            // Closes at the level of the native window, as the close box of the frame does, and
            // not through a method of the dialog.
            case End::CloseBox: d.windowHandle()->close(); break;
            case End::Esc: kittest::key(d, Qt::Key_Escape); break;
            }
            // Lets a close that was only queued take effect before the visibility is read.
            QCoreApplication::processEvents();
            ended = !d.isVisible();
        }));
        EXPECT_TRUE(ended);
        EXPECT_EQ(storetest::snapshot("ARQUIVOS"), files);
        // The box must not leave the settings tables open behind it.
        EXPECT_FALSE(dbf::workspace().isOpen("CFG"));
        EXPECT_FALSE(dbf::workspace().isOpen("ENV"));
    }
}

TEST_F(InfoPainelTest, OpenedFromTheMenuItem)
{
    EXPECT_TRUE(openFromMenu(QStringLiteral("Informações do Sistema"), kBox));
}

} // namespace
