#pragma once

#include "tests/ui/lmr_fixture.h"
#include "tests/ui/screen_fixture.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/browse.h"
#include "platform/kit/dialog.h"
#include "platform/kit/push_button.h"
#include "platform/kit/window.h"
#include "store/data_files.h"
#include "tests/store/data_dir.h"
#include "ui/fonts.h"
#include "ui/lmr.h"
#include "ui/painel.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace paineltest {

// One stored line; comando and texto in Windows-1252, as the table holds them.
using Line = storetest::Line;

inline std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The open line editor as a test sees it.
struct Editor {
    kit::TDialog* dialog = nullptr;

    [[nodiscard]] kit::TBrowse* grid() const
    {
        return dialog->findChild<kit::TBrowse*>(QStringLiteral("linhas_browse"));
    }
    [[nodiscard]] kit::TPushButton* button(const char* name) const
    {
        return dialog->findChild<kit::TPushButton*>(QString::fromUtf8(name));
    }
    // A click with the mouse, as the operator gives it.
    void click(const char* name) const
    {
        kit::TPushButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    }
    // A mouse click on a data line of the grid (0 for the top one).
    void clickLine(int line) const
    {
        kit::TBrowse* g = grid();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                          g->lineRect(line).center());
    }
};

// The program as start-up leaves it, with the line tables at hand.
class PainelFixture : public lmrtest::DialogOwner {
protected:
    // Replaces the panel's lines by `lines`, stored in this order.
    static void writeLines(int panel, const std::vector<Line>& lines)
    {
        dbf::Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", store::panelFiles(panel).table).ok());
        dbf::Table& t = *ws.table("ARQ");
        ASSERT_TRUE(t.attachIndex(store::panelFiles(panel).index).ok());
        ASSERT_TRUE(t.zap().ok());
        for (const Line& l : lines) {
            ASSERT_TRUE(t.append().ok());
            ASSERT_TRUE(t.putNumber("posicao", l.posicao).ok());
            ASSERT_TRUE(t.putText("comando", l.comando).ok());
            ASSERT_TRUE(t.putText("efeito", l.efeito).ok());
            ASSERT_TRUE(t.putNumber("tempo", l.tempo).ok());
            ASSERT_TRUE(t.putText("texto", l.texto).ok());
        }
        ASSERT_TRUE(t.commit().ok());
        ASSERT_TRUE(ws.closeAll().ok());
    }

    // The panel's lines in posicao order, read from the files, trailing
    // blanks dropped.
    static std::vector<Line> readLines(int panel)
    {
        std::vector<Line> lines;
        dbf::Workspace ws;
        EXPECT_TRUE(ws.open("ARQ", store::panelFiles(panel).table).ok());
        dbf::Table* t = ws.table("ARQ");
        if (t == nullptr)
            return lines;
        EXPECT_TRUE(t->attachIndex(store::panelFiles(panel).index).ok());
        for (dbf::Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip()) {
            lines.push_back({int(std::lround(t->number("posicao"))), trimmed(t->text("comando")),
                             t->text("efeito"), int(std::lround(t->number("tempo"))),
                             trimmed(t->text("texto"))});
        }
        return lines;
    }

    // The texts of the panel's lines in posicao order, with their positions.
    static std::vector<std::pair<int, std::string>> positionsAndTexts(int panel)
    {
        std::vector<std::pair<int, std::string>> out;
        for (const Line& l : readLines(panel))
            out.emplace_back(l.posicao, l.texto);
        return out;
    }

    // Runs PAINEL(panel) and drives its dialog with `whileOpen` (see
    // screentest::runScreen); the dialog is ended afterwards if it is still
    // open. True when the dialog came up and had ended when PAINEL returned.
    static bool runEditor(const std::string& panel, const std::function<void(Editor&)>& whileOpen)
    {
        return screentest::runScreen([&panel] { ui::PAINEL(panel); },
                                     QStringLiteral("painel_dialog"),
                                     [&](kit::TDialog& dialog) {
                                         Editor editor{&dialog};
                                         whileOpen(editor);
                                     });
    }
};

} // namespace paineltest
