/*
 * Works out whether a text fits a control by setting the size the text needs against the rectangle
 * the control's style leaves for it. One function measures a given text in a control, and another
 * lists the texts the control holds, so a test can feed the second into the first, or try a text
 * the control does not show. The controls are only read. Both functions choose their rule by the
 * control's type, and a type they don't know gets its plain contents rectangle or an empty list.
 */
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

// How much room a control gives a text, measured as the control draws it: in
// its own font, inside the part of the control the style keeps for the text.
namespace roomtest {

// All sizes are in the pixels of the control's own coordinates. An exact match counts as fitting.
struct Room {
    int neededWidth = 0;
    int width = 0;
    int neededHeight = 0;
    int height = 0;

    [[nodiscard]] bool fits() const { return neededWidth <= width && neededHeight <= height; }
};

// Line breaks are split off first because horizontalAdvance measures a single line. For "ab\nabcd"
// the result is the width of "abcd"; an empty text gives 0.
inline int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The room `text` would have in `control`, whatever the control shows now.
inline Room textRoom(const QWidget& control, const QString& text)
{
    const QFontMetrics metrics(control.font());
    QStyle* style = control.style();
    Room room;
    room.neededWidth = widestLine(metrics, text);
    room.neededHeight = metrics.height();
    // Starting value, and the final one for a control that none of the branches below recognises.
    QRect area = control.contentsRect();
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        // The margin comes off each side: a contents rectangle of 100 by 20 with a margin of 2
        // leaves 96 by 16.
        area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                              -label->margin());
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        // The line spacing includes the gap to the next line, and the last line has none. Three
        // lines therefore need two spacings and one height.
        room.neededHeight = (lines - 1) * metrics.lineSpacing() + metrics.height();
        // Wrapping replaces both needs set above: the full line width no longer matters, only the
        // longest single word, and the height depends on how many lines the text takes at the
        // label's width. The rectangle's height of 100000 is there so that it does not limit the
        // layout.
        if (label->wordWrap()) {
            // Wrapped text needs its lines' height; a word longer than the
            // box is cut whatever the height.
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, area.width(), 100000),
                                                       Qt::AlignLeft | Qt::TextWordWrap, text);
            room.neededHeight = wrapped.height();
            room.neededWidth = 0;
            for (const QString& word : QString(text)
                                           .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                           .split(QLatin1Char(' '), Qt::SkipEmptyParts))
                room.neededWidth = std::max(room.neededWidth, metrics.horizontalAdvance(word));
        }
    } else if (const auto* check = qobject_cast<const QCheckBox*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = text;
        // The style leaves out the check mark and its gap, so only the part for the caption
        // counts.
        area = style->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    } else if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        area = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // Half the margin comes off each side. Integer division rounds down: a margin of 6 takes 3
        // per side, and a margin of 5 takes 2 per side, 4 in all.
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        area.adjust(margin / 2, 0, -margin / 2, 0);
    } else if (const auto* tool = qobject_cast<const QToolButton*>(&control)) {
        QStyleOptionToolButton option;
        option.initFrom(tool);
        option.text = text;
        area = style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, tool);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, tool);
        area.adjust(margin / 2, 0, -margin / 2, 0);
        // With a need of 0 the height check passes, so for tool buttons the width alone decides.
        room.neededHeight = 0; // the caption stands under the bitmap
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        // The edit field excludes the drop-down arrow, so a text that would run under the arrow
        // counts as too wide.
        area = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                     combo);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        // A frameless field must report a line width of 0, or the style would take off room for a
        // frame that is not drawn.
        option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        // The style option carries no text margins, so they have to be removed separately.
        area = style->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                   .marginsRemoved(edit->textMargins());
        // QLineEdit keeps two pixels on either side of its text.
        area.adjust(2, 0, -2, 0);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = text;
        option.subControls = QStyle::SC_GroupBoxLabel;
        // The title's width is the box less two average characters: a box 200 wide with an average
        // of 7 leaves 186. The height is the font's own, so a title is judged by its width alone.
        area = QRect(0, 0, group->width() - 2 * metrics.averageCharWidth(), metrics.height());
    }
    room.width = area.width();
    room.height = area.height();
    return room;
}

// Every text a control shows now: a label's or button's text, each item of
// a drop-down list, an entry field's text, a group box's title.
inline std::vector<QString> shownTexts(const QWidget& control)
{
    std::vector<QString> texts;
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        texts.push_back(label->text());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        texts.push_back(button->text());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
        // Any item may become the current one, so all of them are listed and not just the selected
        // one.
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i));
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) {
        // displayText is what is drawn, so a password field yields its mask characters and not the
        // typed text.
        texts.push_back(edit->displayText());
    } else if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
        texts.push_back(group->title());
    }
    // Blank texts take no visible room, so callers get only texts worth measuring; an unknown
    // control gives an empty list.
    std::erase_if(texts, [](const QString& t) { return t.trimmed().isEmpty(); });
    return texts;
}

} // namespace roomtest
