/*
 * A 20 ms timer looks for a visible QMessageBox among the top-level widgets, copies its look into
 * m_records and presses a button chosen by the front of m_answers. The test fills that queue
 * through answer() before it runs the code that opens the boxes. waitForBoxes() reports boxes that
 * stay away, the destructor answers left over. All this depends on a running event loop; without
 * one no box is noticed.
 */
#include "tests/support/gui_box_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace testgui {

BoxAnswerer::BoxAnswerer(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("box_answerer"));
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
    m_timer.start();
}

BoxAnswerer::~BoxAnswerer()
{
    m_timer.stop();
    if (!m_answers.empty())
        ADD_FAILURE() << m_answers.size() << " expected message box(es) never appeared";
}

void BoxAnswerer::answer(QMessageBox::StandardButton button)
{
    m_answers.push_back(button);
}

void BoxAnswerer::answer(std::initializer_list<QMessageBox::StandardButton> buttons)
{
    for (auto b : buttons)
        m_answers.push_back(b);
}

// `count` includes boxes recorded earlier: with two in m_records, pass 3 to wait for one more, or
// call clear() first and pass 1.
bool BoxAnswerer::waitForBoxes(std::size_t count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // qWait() runs the event loop, which the poll timer needs to fire; a plain sleep would see no
    // box.
    while (m_records.size() < count && !deadline.hasExpired())
        QTest::qWait(10);
    if (m_records.size() < count) {
        ADD_FAILURE() << "waited " << timeoutMs << " ms for " << count << " message box(es), saw "
                      << m_records.size();
        // Reported once: the answers that were not used go with the failure.
        m_answers.clear();
        return false;
    }
    return true;
}

void BoxAnswerer::poll()
{
    // A click may run an event loop of its own; a poll from there must not record the same box
    // again and use up a second answer.
    if (m_handling != nullptr)
        return;
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* candidate = qobject_cast<QMessageBox*>(w);
        if (candidate != nullptr && candidate->isVisible()) {
            box = candidate;
            break;
        }
    }
    if (box == nullptr)
        return;
    m_handling = box;

    BoxRecord record;
    record.icon = box->icon();
    record.title = box->windowTitle();
    record.text = box->text();
    record.objectName = box->objectName();
    record.modal = box->isModal();
    if (QWidget* owner = box->parentWidget())
        record.ownerTitle = owner->window()->windowTitle();
    auto buttons = box->buttons();
    // buttons() promises no layout order, so the screen position decides: of buttons at x 300 and
    // 120, the one at 120 is recorded first.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
    });
    for (QAbstractButton* b : buttons) {
        record.buttons.push_back(box->standardButton(b));
        record.buttonTexts.push_back(QString(b->text()).remove(QLatin1Char('&')));
    }
    if (QPushButton* def = box->defaultButton())
        record.defaultButton = box->standardButton(def);
    if (QAbstractButton* esc = box->escapeButton())
        record.escapeButton = box->standardButton(esc);
    m_records.push_back(record);

    QAbstractButton* press = nullptr;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected message box \"" << record.title.toStdString() << "\": \""
                      << record.text.toStdString() << "\"";
        press = box->escapeButton() != nullptr ? box->escapeButton() : box->defaultButton();
    } else {
        const QMessageBox::StandardButton wanted = m_answers.front();
        m_answers.pop_front();
        // The answer is used up even when the box lacks that button. NoButton on a box without a
        // default button ends in the failure below too.
        press = wanted == QMessageBox::NoButton ? box->defaultButton() : box->button(wanted);
        if (press == nullptr) {
            ADD_FAILURE() << "message box \"" << record.title.toStdString() << "\" has no button "
                          << int(wanted);
            press = box->escapeButton() != nullptr ? box->escapeButton() : box->defaultButton();
        }
    }
    if (press != nullptr)
        press->click();
    else
        box->reject();
    m_handling = nullptr;
}

} // namespace testgui
