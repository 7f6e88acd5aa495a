#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <vector>

// Answers the program's real message boxes from a test. Queue one answer per
// expected box, run the code under test, then check what was recorded:
//
//   testgui::BoxAnswerer boxes;
//   boxes.answer(QMessageBox::No);
//   runTheScreen();
//   ASSERT_EQ(boxes.records().size(), 1u);
//   EXPECT_EQ(boxes.records()[0].text, "...");
//
// While it lives it polls for an open QMessageBox (the boxes are modal, so
// the poll runs in their own event loop). A box that turns up with no answer
// queued is recorded, reported as a test failure and closed with its escape
// button, so no test hangs on it. An answer still queued when the answerer
// ends is a failure too ("an expected message box never appeared"); so is one
// not used within waitForBoxes' time limit.
namespace testgui {

struct BoxRecord {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QString objectName;
    std::vector<QMessageBox::StandardButton> buttons; // left to right as laid out
    std::vector<QString> buttonTexts;                 // the same order, mnemonic marks removed
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    bool modal = false;
    QString ownerTitle; // window title of the box's parent window, empty without one
};

class BoxAnswerer : public QObject {
    Q_OBJECT
public:
    explicit BoxAnswerer(QObject* parent = nullptr);
    ~BoxAnswerer() override;
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // The button to press in the next box that has not been answered yet.
    // QMessageBox::NoButton presses the box's default button.
    void answer(QMessageBox::StandardButton button);
    void answer(std::initializer_list<QMessageBox::StandardButton> buttons);

    // Runs the event loop until `count` boxes have been recorded in all, or
    // the time limit passes (a test failure; the unused answers are dropped).
    // True when they came.
    bool waitForBoxes(std::size_t count, int timeoutMs = 15000);

    [[nodiscard]] const std::vector<BoxRecord>& records() const { return m_records; }
    [[nodiscard]] std::size_t pending() const { return m_answers.size(); }
    void clear() { m_records.clear(); }

private:
    void poll();

    QTimer m_timer;
    std::deque<QMessageBox::StandardButton> m_answers;
    std::vector<BoxRecord> m_records;
    QMessageBox* m_handling = nullptr;
};

} // namespace testgui
