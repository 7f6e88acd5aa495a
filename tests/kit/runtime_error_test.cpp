/*
 * Throws errors from plain actions, a button, a menu item and a widget's event handler, and checks
 * that the program reports them and carries on. A reported error has two outlets, a stop box and
 * an entry in Error.log, and the tests check them apart as well as together. The fixture moves the
 * process into a temporary directory, so a log from one test cannot be mistaken for another's.
 * Answers are queued before the throw, since the box opens while the error is being handled.
 */
#include "platform/kit/app.h"
#include "platform/kit/bar.h"
#include "platform/kit/menu.h"
#include "platform/kit/runtime_error.h"
#include "platform/kit/window.h"
#include "tests/support/gui_box_answerer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Error.log goes to the working directory: each test works in its own.
class RuntimeError : public ::testing::Test {
protected:
    // The old directory is saved before the change, as TearDown needs it to go back. A failed
    // ASSERT here makes the test body be skipped, so no test writes its log to the real working
    // directory.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // directory by the time m_dir deletes it.
    void TearDown() override { QDir::setCurrent(m_saved); }

    // Gives the whole log as text, or an empty string when the file cannot be opened, in which
    // case the contains() checks of the callers fail.
    QString log() const
    {
        QFile file(m_dir.filePath("Error.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir m_dir;
    QString m_saved;
};

TEST_F(RuntimeError, UnhandledErrorShowsAStopBoxAndIsLogged)
{
    testgui::BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    const bool ok = kit::runAction(
        [] { throw std::runtime_error("ARQ003.DBC: a tabela não pode ser aberta"); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(boxes.records().size(), 1u);
    EXPECT_EQ(boxes.records()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.records()[0].text,
              QString::fromUtf8("ARQ003.DBC: a tabela não pode ser aberta"));
    const QString text = log();
    EXPECT_TRUE(text.contains(QString::fromUtf8("ARQ003.DBC: a tabela não pode ser aberta")));
    // Looks for the day's date anywhere in the log, without fixing its place in the entry.
    EXPECT_TRUE(text.contains(QDate::currentDate().toString("dd/MM/yyyy")));
}

TEST_F(RuntimeError, LogGrowsEntryByEntry)
{
    testgui::BoxAnswerer boxes;
    // Two answers, one for each of the two failing actions below.
    boxes.answer({QMessageBox::Ok, QMessageBox::Ok});
    kit::runAction([] { throw std::runtime_error("primeiro"); });
    // An int carries no what() text, so the entry falls back to "Unknown error".
    kit::runAction([] { throw 42; });
    const QString text = log();
    EXPECT_TRUE(text.contains("primeiro"));
    EXPECT_TRUE(text.contains("Unknown error"));
    // The later entry stands further down, which shows that the second error was appended and did
    // not replace the first.
    EXPECT_LT(text.indexOf("primeiro"), text.indexOf("Unknown error"));
}

TEST_F(RuntimeError, LogThatCannotBeWrittenStillShowsTheBox)
{
    // A directory in the log's place: the file cannot be opened for appending.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Error.log"));
    testgui::BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    EXPECT_FALSE(kit::runAction([] { throw std::runtime_error("sem registro"); }));
    ASSERT_EQ(boxes.records().size(), 1u);
    EXPECT_EQ(boxes.records()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.records()[0].text, QString::fromUtf8("sem registro"));
}

TEST_F(RuntimeError, ActionThatEndsNormallyReportsNothing)
{
    testgui::BoxAnswerer boxes;
    int runs = 0;
    EXPECT_TRUE(kit::runAction([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(boxes.records().empty());
    // The log is created by the first error, not by running an action.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("Error.log")));
}

TEST_F(RuntimeError, OperatorActionsOfTheWindowGoOnAfterAnError)
{
    kit::WindowOptions options;
    options.bottom = 300;
    options.right = 400;
    options.title = "janela";
    auto* menu = new kit::TMenu;
    QAction* item = menu->addPopup("  Sistema  ")->addItem("Falha", [] {
        throw std::runtime_error("falha no menu");
    });
    options.menu = menu;
    kit::TWindow window(options);
    auto* bar = new kit::TBar(&window, 60, 40);
    kit::ButtonOptions button;
    button.caption = "Falha";
    button.action = [] { throw std::runtime_error("falha no botão"); };
    kit::TBtnBmp* failing = bar->addButton(button);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    testgui::BoxAnswerer boxes;
    // The answers are used in order: the click on the button comes first, then the menu item, and
    // the records below follow the same order.
    boxes.answer({QMessageBox::Ok, QMessageBox::Ok});
    QTest::mouseClick(failing, Qt::LeftButton);
    item->trigger();
    ASSERT_EQ(boxes.records().size(), 2u);
    EXPECT_EQ(boxes.records()[0].text, QString::fromUtf8("falha no botão"));
    EXPECT_EQ(boxes.records()[1].text, QString::fromUtf8("falha no menu"));
    EXPECT_TRUE(window.isVisible());
    // The event loop still serves the window.
    bool served = false;
    // This callback can run only if events are still being dispatched after both errors;
    // QTRY_VERIFY keeps the loop turning until it has.
    QTimer::singleShot(0, &window, [&] { served = true; });
    QTRY_VERIFY(served);
    EXPECT_TRUE(log().contains(QString::fromUtf8("falha no botão")));
}

// A widget of no kit class whose own handler fails.
class FailingWidget : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { throw std::runtime_error("falha no evento"); }
};

TEST_F(RuntimeError, ErrorEscapingAnEventHandlerIsReportedAndTheLoopGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    // Qt's own frames between the handler and the application object do not
    // release what they hold (a guard of the widget, a text) when an error
    // passes through them; that small loss is the price of going on, and not
    // what this test looks at.
    __lsan::ScopedDisabler unwindingThroughQt;
#endif
    // Nothing in FailingWidget catches the error, so it travels up through Qt to the application
    // object. The test has meaning only when that object is the kit's own.
    ASSERT_NE(qobject_cast<kit::TApplication*>(QCoreApplication::instance()), nullptr);
    FailingWidget widget;
    widget.setObjectName("failing_widget");
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    testgui::BoxAnswerer boxes;
    boxes.answer(QMessageBox::Ok);
    QTest::mouseClick(&widget, Qt::LeftButton);
    // Waits for the box instead of expecting it as soon as mouseClick() is back, and is fatal
    // because the next line reads the first record.
    ASSERT_TRUE(boxes.waitForBoxes(1));
    EXPECT_EQ(boxes.records()[0].text, QString::fromUtf8("falha no evento"));
    EXPECT_TRUE(log().contains(QString::fromUtf8("falha no evento")));
    bool served = false;
    QTimer::singleShot(0, &widget, [&] { served = true; });
    QTRY_VERIFY(served);
}

} // namespace
