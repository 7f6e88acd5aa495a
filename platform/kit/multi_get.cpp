/*
 * Keeps a text in two forms: the editor's document, with Qt's separators between lines, and the
 * bound string, with CR LF. refresh and setText convert towards the editor, text and writeBack
 * convert back. Edits reach the change handler through runChange in two ways: a typed key asks
 * first and may be refused, while a paste, a cut or a menu deletion happens first and is then
 * reported.
 */
#include "platform/kit/multi_get.h"

#include "platform/kit/dialog.h"
#include "platform/kit/runtime_error.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>

#include <memory>

namespace kit {
namespace {

// The document keeps paragraph separators; the binding keeps CR LF.
std::string toBound(const QString& raw)
{
    QString s = raw;
    s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    s.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return s.toStdString();
}

QString toShown(const std::string& bound)
{
    QString s = QString::fromStdString(bound);
    // CR LF goes first: replacing single CRs before it would turn "a\r\nb" into "a\n\nb", two
    // breaks instead of one.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

} // namespace

TMultiGet::TMultiGet(TDialog* dialog, std::string_view objectName, int row, int col, int width,
                     int height, Binding<std::string> value)
    : QPlainTextEdit(dialog), TControl(dialog, this, objectName, row, col, width, height),
      m_value(std::move(value))
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setUpdate(true);
    refresh();
}

void TMultiGet::setReadOnlyField(bool readOnly)
{
    setReadOnly(readOnly);
    // setReadOnly sets the interaction flags itself, so selection by keyboard has to be added
    // after it.
    if (readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

std::string TMultiGet::text() const
{
    // toPlainText() would turn non-breaking spaces into ordinary blanks; the raw text keeps them.
    return toBound(document()->toRawText());
}

void TMultiGet::setText(const std::string& text)
{
    setPlainText(toShown(text));
}

int TMultiGet::charCount() const
{
    const QString raw = document()->toRawText();
    int count = 0;
    // Counting in UCS-4 makes a character outside the basic plane one, not two. "ab", a break and
    // "c" give 2 + 2 + 1 = 5.
    for (char32_t c : raw.toUcs4())
        count += (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) ? 2 : 1;
    return count;
}

void TMultiGet::refresh()
{
    if (m_value)
        setText(m_value.get());
}

void TMultiGet::writeBack()
{
    if (m_value)
        m_value.set(text());
}

bool TMultiGet::runChange()
{
    if (!m_onChange)
        return true;
    // Stays true when the handler throws before it answers, so an error that runAction reports
    // does not block the key.
    bool accepted = true;
    runAction([&] { accepted = m_onChange(*this); });
    return accepted;
}

void TMultiGet::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        QPlainTextEdit::keyPressEvent(event); // insertFromMimeData runs the handler
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        // Read before the cut, which removes the selection; a cut with nothing selected changes
        // nothing and is not reported.
        const bool hadSelection = textCursor().hasSelection();
        QPlainTextEdit::keyPressEvent(event);
        if (hadSelection)
            runChange();
        return;
    }
    const int key = event->key();
    const Qt::KeyboardModifiers mods =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // These four count whatever the modifiers, so Ctrl+Backspace asks the handler too. Other keys
    // count only without Ctrl or Meta and with printable text, so the arrows go straight to the
    // editor.
    bool typed = key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter ||
                 key == Qt::Key_Delete;
    if (!typed && !(mods & (Qt::ControlModifier | Qt::MetaModifier))) {
        const QString text = event->text();
        typed = !text.isEmpty() && text.at(0).isPrint();
    }
    if (typed && !runChange()) {
        // A refused key counts as handled and does not travel on to the parent widget.
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMultiGet::insertFromMimeData(const QMimeData* source)
{
    QPlainTextEdit::insertFromMimeData(source);
    if (!isReadOnly())
        runChange();
}

void TMultiGet::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    // Paste reaches insertFromMimeData; a cut or delete from the menu changes
    // the text too, and the handler sees the result.
    for (QAction* action : menu->actions()) {
        // Qt connected its own slot when it built the menu, and slots run in the order of
        // connection, so runChange finds the text already changed.
        if (action->objectName() == QLatin1String("edit-cut") ||
            action->objectName() == QLatin1String("edit-delete"))
            connect(action, &QAction::triggered, this, [this] { runChange(); });
    }
    menu->exec(event->globalPos());
}

} // namespace kit
