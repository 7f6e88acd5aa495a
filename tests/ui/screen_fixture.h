#pragma once

#include "platform/kit/dialog.h"
#include "platform/kit/menu.h"
#include "tests/ui/lmr_fixture.h"
#include "ui/lmr.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace screentest {

// A screen as start-up leaves the program for it (the data files, the fonts,
// the screen width and a main window to own its dialog), and the ways a test
// opens and drives the screen.
class ScreenTest : public lmrtest::DialogOwner {
public:
    // Runs a screen's routine. Once its dialog (`dialogName`) is on the screen
    // and active, `whileOpen` drives it; the dialog is then ended if it is
    // still open. A dialog that has not come within 15 s is not waited for.
    // True when `whileOpen` ran; the routine has returned either way. Needs
    // nothing of the fixture, so a test on another fixture (one that starts
    // from the program's main) may call it too.
    static bool runScreen(const std::function<void()>& routine, const QString& dialogName,
                          const std::function<void(kit::TDialog&)>& whileOpen)
    {
        bool ran = false;
        QTimer poll;
        QElapsedTimer elapsed;
        elapsed.start();
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<kit::TDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog->objectName() != dialogName) {
                if (elapsed.elapsed() > 15000)
                    poll.stop();
                return;
            }
            poll.stop();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            whileOpen(*dialog);
            ran = true;
            if (dialog->isVisible())
                dialog->end();
        });
        poll.start();
        routine();
        poll.stop();
        return ran;
    }

protected:
    // Triggers the main menu's item `caption`; true when it opened the dialog
    // `dialogName`.
    bool openFromMenu(const QString& caption, const QString& dialogName)
    {
        const std::unique_ptr<kit::TMenu> menu(ui::MENUPRINC());
        QAction* item = nullptr;
        for (QAction* action : menu->findChildren<QAction*>()) {
            if (action->text() == caption)
                item = action;
        }
        EXPECT_NE(item, nullptr) << caption.toStdString();
        return item != nullptr &&
               runScreen([item] { item->trigger(); }, dialogName, [](kit::TDialog&) {});
    }
};

// The named child of a dialog; a test failure when there is none.
template <class T>
T* child(const QWidget& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace screentest
