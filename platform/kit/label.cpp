/*
 * Puts dialog text, fixed or supplied by a function, into a QLabel sized in control units. Both
 * constructors end in init, which sets format and wrapping before the text and fits the open
 * measures last. Later texts from setText or refresh replace only the text; widenToText is the
 * separate step that adapts the box.
 */
#include "platform/kit/label.h"

#include "platform/kit/dialog.h"
#include "platform/kit/runtime_error.h"

#include <QFontMetricsF>

#include <cmath>

namespace kit {
namespace {

QString labelText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

TLabel::TLabel(TDialog* dialog, std::string_view objectName, int row, int col,
               const std::string& text, int width, int height)
    : QLabel(dialog), TControl(dialog, this, objectName, row, col, width, height)
{
    init(text);
}

TLabel::TLabel(TDialog* dialog, std::string_view objectName, int row, int col,
               std::function<std::string()> value, int width, int height)
    : QLabel(dialog), TControl(dialog, this, objectName, row, col, width, height),
      m_value(std::move(value))
{
    setUpdate(true);
    std::string text;
    // m_value is tested first because calling an empty std::function throws; without one the label
    // starts empty.
    runAction([&] { text = m_value ? m_value() : std::string(); });
    init(text);
}

void TLabel::init(const std::string& text)
{
    setTextFormat(Qt::PlainText);
    // Static text stands at the top left of its box.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A given width, even 0, turns wrapping on; below 0 a line breaks only at its own newlines.
    setWordWrap(requestedWidth() >= 0);
    QLabel::setText(labelText(text));
    fitUnsetMeasures();
}

void TLabel::setText(const std::string& text)
{
    QLabel::setText(labelText(text));
}

std::string TLabel::text() const
{
    return QLabel::text().toStdString();
}

void TLabel::setBorder(bool border)
{
    setFrameStyle(border ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(1);
}

void TLabel::widenToText()
{
    // Advances are fractions of a pixel: the line needs the whole pixel its
    // last glyph reaches into, or it wraps.
    const int needed = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QLabel::text()))) +
                       2 * frameWidth() + 2 * margin();
    // A text 80.2 pixels wide with a frame of 1 and no margin needs 81 + 2 + 0 = 83.
    if (needed > width())
        resize(needed, height());
}

void TLabel::refresh()
{
    if (!m_value)
        return;
    std::string text;
    // When runAction returns false, the old text stays on screen.
    if (runAction([&] { text = m_value(); }))
        setText(text);
}

} // namespace kit
