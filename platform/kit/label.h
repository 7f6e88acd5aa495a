#pragma once

#include "platform/kit/control.h"

#include <QLabel>

#include <functional>
#include <string>

namespace kit {

// A label of a dialog: text (UTF-8; "\n" or "\r\n" break the line) at a
// place in control units. A width or height below 0 makes the label fit its
// text in the font it has when created; with a width given, long text wraps
// at word boundaries inside it. Borderless unless setBorder(true); colours
// and font are the dialog's unless set.
//
// A plain label never changes by itself (setText changes it). A bound label
// takes its text from a function and shows it again each time the dialog
// updates its controls.
class TLabel : public QLabel, public TControl {
    Q_OBJECT
public:
    TLabel(TDialog* dialog, std::string_view objectName, int row, int col, const std::string& text,
           int width = -1, int height = -1);
    TLabel(TDialog* dialog, std::string_view objectName, int row, int col,
           std::function<std::string()> value, int width, int height);

    void setText(const std::string& text);
    [[nodiscard]] std::string text() const;
    void setBorder(bool border);
    // Widens a label of one line to its text's width when that is wider than
    // its box, so that no word wraps out of sight; it never narrows, and the
    // height stays. Faces on this system can be wider than the ones a
    // layout was drawn for.
    void widenToText();

    void refresh() override;
    [[nodiscard]] bool acceptsFocus() const override { return false; }

private:
    void init(const std::string& text);
    std::function<std::string()> m_value;
};

} // namespace kit
