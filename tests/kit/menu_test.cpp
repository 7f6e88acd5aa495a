/*
 * Builds a window with a menu bar and checks captions, separators, clicks and the handling of
 * ampersands, partly on drawn pixels. MenuWindow sets up three drop-downs with the same layout,
 * and choosing an item appends its name to ran. Tests that need geometry or pictures first wait
 * for the window to be exposed, since the layout is not dependable before that.
 */
#include "platform/kit/menu.h"
#include "platform/kit/window.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every drop-down is built as separator, items 1 to 3, separator, so actions()[n] is item n. The
// tests below index by that. The actions keep a pointer to this object, so it must stay where it
// was created.
struct MenuWindow {
    MenuWindow()
    {
        menu = new kit::TMenu;
        for (const char* caption :
             {"  Painel de Mensagens  ", "  Configurações do Painel", "  Sistema  "}) {
            kit::TMenuPopup* popup = menu->addPopup(caption);
            popup->addSeparatorLine();
            for (int n = 1; n <= 3; ++n) {
                const std::string item = std::string(caption) + " item " + std::to_string(n);
                // item is captured by value because it ends with the loop pass, long before a
                // click can run the action.
                popup->addItem(item, [this, item] { ran.push_back(item); });
            }
            popup->addSeparatorLine();
        }
        kit::WindowOptions options;
        options.bottom = 550;
        options.right = 750;
        options.title = "janela";
        options.menu = menu;
        window = std::make_unique<kit::TWindow>(options);
        window->show();
    }

    kit::TMenu* menu = nullptr;
    std::unique_ptr<kit::TWindow> window;
    std::vector<std::string> ran;
};

TEST(Menu, CaptionsKeepTheirBlanksAndDropDownsTheirSeparators)
{
    MenuWindow w;
    const QList<QAction*> titles = w.menu->actions();
    ASSERT_EQ(titles.size(), 3);
    const char* expected[] = {"  Painel de Mensagens  ", "  Configurações do Painel",
                              "  Sistema  "};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(titles[i]->text(), QString::fromUtf8(expected[i]));
        QMenu* popup = titles[i]->menu();
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(popup->objectName().isEmpty());
        const QList<QAction*> items = popup->actions();
        ASSERT_EQ(items.size(), 5);
        EXPECT_TRUE(items.front()->isSeparator());
        EXPECT_TRUE(items.back()->isSeparator());
        for (int n = 1; n <= 3; ++n) {
            EXPECT_FALSE(items[n]->isSeparator());
            EXPECT_TRUE(items[n]->isEnabled());
            EXPECT_FALSE(items[n]->isChecked());
            EXPECT_FALSE(items[n]->objectName().isEmpty());
        }
    }
    // The blanks take room on the bar as they would on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    const QFontMetrics metrics(w.menu->font());
    // Blanks trimmed from the caption would make the place on the bar narrower than the full text
    // measured here.
    EXPECT_GE(w.menu->actionGeometry(titles[2]).width(),
              metrics.horizontalAdvance(QStringLiteral("  Sistema  ")));
}

// A separator is a drawn line, at the start and the end of a drop-down too:
// some row of its place differs clearly from the menu's background.
TEST(Menu, SeparatorsAreDrawnAtBothEnds)
{
    MenuWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    for (QAction* title : w.menu->actions()) {
        SCOPED_TRACE(title->text().toStdString());
        QMenu* popup = title->menu();
        // Shows the drop-down without waiting for a choice, so the test goes on and can take its
        // picture.
        popup->popup(w.window->mapToGlobal(QPoint(20, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        const QImage image = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect item = popup->actionGeometry(popup->actions()[1]);
        // The reference colour comes from the top left corner of the first item, a place that its
        // text leaves free.
        const QColor background = image.pixelColor(item.left() + 2, item.top() + 1);
        for (QAction* separator : {popup->actions().front(), popup->actions().back()}) {
            const QRect place = popup->actionGeometry(separator);
            ASSERT_GT(place.height(), 0) << "the separator takes no room";
            // The popup's own frame is drawn on its outermost rows: a line
            // there would read as the frame, not as a separator.
            const int firstInside = std::max(place.top(), 2);
            const int lastInside = std::min(place.bottom(), image.height() - 3);
            int strongest = 0;
            for (int y = firstInside; y <= lastInside; ++y) {
                int differing = 0;
                for (int x = place.left(); x <= place.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The differences of the three colour channels are added up, so a grey 20
                    // steps darker in each just reaches 60. Fainter shading does not count as a
                    // line.
                    const int distance = std::abs(c.red() - background.red()) +
                                         std::abs(c.green() - background.green()) +
                                         std::abs(c.blue() - background.blue());
                    differing += distance >= 60 ? 1 : 0;
                }
                strongest = std::max(strongest, differing);
            }
            // One row has to differ over at least half the width; scattered pixels spread over
            // several rows do not add up to a line.
            EXPECT_GE(strongest, place.width() / 2)
                << "no line drawn clear of the frame at y " << place.top();
        }
        popup->close();
    }
}

TEST(Menu, ClickingAnItemRunsItsAction)
{
    MenuWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    QAction* title = w.menu->actions()[1];
    QTest::mouseClick(w.menu, Qt::LeftButton, {}, w.menu->actionGeometry(title).center());
    QMenu* popup = title->menu();
    QTRY_VERIFY(popup->isVisible());
    QAction* second = popup->actions()[2];
    // Index 2 is the second item, as the separator at the top takes index 0. The drop-down has to
    // be visible before it is clicked, hence the wait above.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(second).center());
    ASSERT_EQ(w.ran.size(), 1u);
    EXPECT_EQ(w.ran[0], "  Configurações do Painel item 2");
    QTRY_VERIFY(!popup->isVisible());
}

// Qt reads a single ampersand as the mark of a shortcut letter and hides it; doubling it makes it
// appear as a character. The test covers both the conversion function and a caption passed to
// addPopup.
TEST(Menu, AmpersandIsShownNotTakenAsAMnemonic)
{
    EXPECT_EQ(kit::menuText("Dados & Hora"), QStringLiteral("Dados && Hora"));
    kit::TMenu menu;
    kit::TMenuPopup* popup = menu.addPopup("A&B");
    EXPECT_EQ(popup->title(), QStringLiteral("A&&B"));
}

} // namespace
