#pragma once

#include "platform/kit/dialog.h"
#include "platform/kit/settings.h"
#include "ui/voget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace gettest {

// A dialog for entry fields, shown without a modal loop so that the test
// drives it, under the program's start-up settings (confirm on, dd/mm/yyyy,
// epoch 1930, overwrite).
class FieldDialog : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { m_dialog.reset(); }

    void reset()
    {
        m_dialog.reset();
        kit::setConfirm(true);
        kit::setDateFormat("dd/mm/yyyy");
        kit::setEpoch(1930);
        kit::setInsertMode(false);
        m_dialog = std::make_unique<kit::TDialog>(50, 50, 350, 450, "Teste", nullptr, nullptr);
        m_count = 0;
    }

    // Options as the screens give them: pixel and update flags on, the size
    // in control units.
    ui::BmpGetOptions options(std::string_view name, int width = 60, int height = 10)
    {
        ui::BmpGetOptions o;
        o.oWnd = m_dialog.get();
        o.lPixel = true;
        o.lUpdate = true;
        o.nRow = 10 + 16 * m_count++;
        o.nCol = 10;
        o.nWidth = width;
        o.nHeight = height;
        o.objectName = std::string(name);
        return o;
    }

    void open()
    {
        m_dialog->show();
        m_dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    [[nodiscard]] kit::TControl* focused() const { return m_dialog->focusedControl(); }

    std::unique_ptr<kit::TDialog> m_dialog;
    int m_count = 0;
};

// Types UTF-8 text as key presses that carry the character (as an X keyboard
// layout gives them); QTest has no key for characters beyond Latin-1.
inline void typeText(QWidget* w, const char* utf8)
{
    for (const QChar c : QString::fromUtf8(utf8)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace gettest
