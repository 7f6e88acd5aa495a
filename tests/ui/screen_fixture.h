#pragma once

#include "platform/dbf/workspace.h"
#include "platform/kit/dialog.h"
#include "platform/kit/menu.h"
#include "platform/kit/window.h"
#include "store/data_files.h"
#include "tests/ui/lmr_fixture.h"
#include "ui/fonts.h"
#include "ui/lmr.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace screentest {

// A screen as start-up leaves the program for it: the data files made, the
// fonts, the screen width and a main window OWND to own the dialogs, in a
// fresh working folder.
class ScreenTest : public lmrtest::WorkingFolder {
protected:
    void SetUp() override
    {
        lmrtest::WorkingFolder::SetUp();
        ASSERT_TRUE(store::VERARQ().ok());
    }

    void TearDown() override
    {
        (void)dbf::workspace().closeAll();
        m_main.reset();
        ui::OWND = nullptr;
        lmrtest::WorkingFolder::TearDown();
    }

    void startProgram()
    {
        ui::PFONTES();
        ui::PVIDEO = QGuiApplication::primaryScreen()->geometry().width();
        kit::WindowOptions options;
        options.bottom = 550;
        options.right = 750;
        options.title = "main";
        m_main = std::make_unique<kit::TWindow>(options);
        m_main->show();
        ui::OWND = m_main.get();
    }

    // Runs a screen's routine. Once its dialog (`dialogName`) is on the screen
    // and active, `whileOpen` drives it; the dialog is then ended if it is
    // still open. A dialog that has not come within 15 s is not waited for.
    // True when `whileOpen` ran; the routine has returned either way.
    bool runScreen(const std::function<void()>& routine, const QString& dialogName,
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
        return item != nullptr
               && runScreen([item] { item->trigger(); }, dialogName, [](kit::TDialog&) {});
    }

    std::unique_ptr<kit::TWindow> m_main;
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
