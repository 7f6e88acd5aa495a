/*
 * Runs one modal Qt box for three public calls that differ only in icon, default title, buttons
 * and object name. showBox finds the owner, waits in exec(), hands activation back and returns the
 * button that closed the box. MSGINFO and MSGSTOP drop that answer; MSGNOYES compares it with Yes.
 */
#include "platform/kit/msg_box.h"

#include "platform/kit/app.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

namespace kit {
namespace {

QWidget* ownerWindow()
{
    // A modal dialog that is open is the active window for the operator even
    // when the window manager has not yet given it the focus.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const std::string& text,
                                    const std::string& title, const char* defaultTitle,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton escapeButton,
                                    const char* objectName)
{
    const QString boxTitle = QString::fromUtf8(title.empty() ? defaultTitle : title.c_str());
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        // Without a GUI there is nobody to ask; the text still reaches the
        // person who started the program.
        std::fprintf(stderr, "%s: %s\n", boxTitle.toLocal8Bit().constData(),
                     QString::fromUtf8(text.c_str()).toLocal8Bit().constData());
        // The escape button stands in for the answer: OK for the two notices and No for a
        // question, so MSGNOYES returns false when nobody can be asked.
        return escapeButton;
    }
    const QPointer<QWidget> owner = ownerWindow();
    QMessageBox box(icon, boxTitle, QString::fromUtf8(text.data(), qsizetype(text.size())), buttons,
                    owner);
    box.setObjectName(QString::fromLatin1(objectName));
    // With Qt's automatic format, a text that looks like HTML would be rendered as markup and lose
    // its own blanks and line breaks.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.setWindowModality(Qt::ApplicationModal);
    // A nested event loop runs here, so timers and repaints go on while the caller waits.
    const int answer = box.exec();
    giveBackActivation(owner);
    // exec()'s own result is used only when the box recorded no clicked button.
    if (QAbstractButton* clicked = box.clickedButton())
        return box.standardButton(clicked);
    return QMessageBox::StandardButton(answer);
}

} // namespace

void MSGINFO(const std::string& text, const std::string& title)
{
    showBox(QMessageBox::Information, text, title, "Information", QMessageBox::Ok, QMessageBox::Ok,
            QMessageBox::Ok, "msginfo_box");
}

void MSGSTOP(const std::string& text, const std::string& title)
{
    showBox(QMessageBox::Critical, text, title, "Stop", QMessageBox::Ok, QMessageBox::Ok,
            QMessageBox::Ok, "msgstop_box");
}

bool MSGNOYES(const std::string& text, const std::string& title)
{
    return showBox(QMessageBox::Question, text, title, "Question",
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No,
                   "msgnoyes_box") == QMessageBox::Yes;
}

} // namespace kit
