#pragma once

#include "platform/kit/control.h"
#include "platform/kit/dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kittest {

// Runs `whileOpen` inside the dialog's modal loop once the dialog is on the
// screen, then ends the dialog if it is still open. activate() returning is
// the proof that the caller waited for the end.
inline void runOpen(kit::TDialog& dialog, const std::function<void()>& whileOpen,
                    kit::Placement placement = kit::Placement::AtCorner)
{
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        whileOpen();
        ran = true;
        if (dialog.isVisible()) {
            dialog.setValid({});
            dialog.end();
        }
    });
    dialog.activate(placement);
    EXPECT_TRUE(ran);
}

// Sends a key to the widget that has the dialog's focus, as the keyboard would.
inline void key(kit::TDialog& dialog, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, k, mods);
}

inline void type(kit::TDialog& dialog, const char* text)
{
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClicks(target, QString::fromUtf8(text));
}

inline void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// A single-line field built on the control base the way the kit's entry
// field is, without its picture machinery: Enter, Up and Down move the focus
// through the dialog, Esc does not end the dialog, the text is written back
// when the focus leaves. The validation rules of the dialog are tested on it
// so that they do not depend on the entry field's own key handling.
class StandInField : public QLineEdit, public kit::TControl {
public:
    StandInField(kit::TDialog* dialog, std::string_view name, int row, int col,
                 std::string* value = nullptr)
        : QLineEdit(dialog), TControl(dialog, this, name, row, col, 40, 10), m_value(value)
    {
        refresh();
        setUpdate(value != nullptr);
    }
    void refresh() override
    {
        if (m_value)
            setText(QString::fromStdString(*m_value));
    }
    void writeBack() override
    {
        ++writeBacks;
        if (m_value)
            *m_value = text().toStdString();
    }
    [[nodiscard]] bool escEndsDialog() const override { return false; }

    int writeBacks = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down: dialog()->goNextCtrl(); return;
        case Qt::Key_Up: dialog()->goPrevCtrl(); return;
        default: QLineEdit::keyPressEvent(event);
        }
    }

private:
    std::string* m_value = nullptr;
};

} // namespace kittest
