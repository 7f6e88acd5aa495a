#pragma once

#include "platform/kit/dialog.h"
#include "platform/kit/menu.h"
#include "ui/lmr.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// How a test opens a screen's modal dialog and drives it from inside the
// dialog's own event loop.
namespace screentest {

// Watches, from the event loop, for the modal kit dialog named `name` (any
// kit dialog when `name` is empty). Once it is on the screen and active,
// `whileOpen` runs inside its modal loop; the dialog is then ended if it is
// still open. Made before whatever opens the dialog, and it must outlive that
// call. A dialog opened from inside another one's `whileOpen` gets a driver
// of its own: a timer does not fire inside its own handler. Should the dialog
// not have come within 30 s, the watch stops with a test failure and ends
// whichever kit dialog is modal then, so that no test hangs on it.
class DialogDriver {
public:
    DialogDriver(QString name, std::function<void(kit::TDialog&)> whileOpen)
        : m_name(std::move(name)), m_whileOpen(std::move(whileOpen))
    {
        m_elapsed.start();
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // True once `whileOpen` has run.
    [[nodiscard]] bool driven() const { return m_driven; }
    // True while the driven dialog is still on the screen.
    [[nodiscard]] bool stillOpen() const { return m_dialog != nullptr && m_dialog->isVisible(); }

private:
    void poll()
    {
        auto* dialog = qobject_cast<kit::TDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || (!m_name.isEmpty() && dialog->objectName() != m_name)) {
            if (m_elapsed.elapsed() > kTimeoutMs) {
                m_poll.stop();
                std::string failure = "the dialog " + m_name.toStdString() + " did not come up";
                if (dialog != nullptr) {
                    failure += "; " + dialog->objectName().toStdString() + " is open instead";
                    dialog->end();
                }
                ADD_FAILURE() << failure;
            }
            return;
        }
        m_poll.stop();
        m_dialog = dialog;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        m_whileOpen(*dialog);
        m_driven = true;
        if (stillOpen())
            m_dialog->end();
    }

    static constexpr qint64 kTimeoutMs = 30000;

    QString m_name;
    std::function<void(kit::TDialog&)> m_whileOpen;
    QTimer m_poll;
    QElapsedTimer m_elapsed;
    QPointer<kit::TDialog> m_dialog;
    bool m_driven = false;
};

// Runs `open` (a screen's routine, or what triggers it) with a driver for the
// dialog `name` watching. True when the dialog came, `whileOpen` ran and the
// dialog had ended by the time `open` returned; `open` has returned either
// way.
inline bool runScreen(const std::function<void()>& open, const QString& name,
                      const std::function<void(kit::TDialog&)>& whileOpen)
{
    const DialogDriver driver(name, whileOpen);
    open();
    return driver.driven() && !driver.stillOpen();
}

// The same for whichever kit dialog `open` brings up first.
inline bool runScreen(const std::function<void()>& open,
                      const std::function<void(kit::TDialog&)>& whileOpen)
{
    return runScreen(open, QString(), whileOpen);
}

// Triggers the item `caption` of the program's main menu; true when it opened
// the dialog `dialogName`.
inline bool openFromMenu(const QString& caption, const QString& dialogName)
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

// The named child of a dialog; a test failure when there is none.
template <class T>
T* child(const QWidget& dialog, std::string_view name)
{
    T* found = dialog.findChild<T*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace screentest
