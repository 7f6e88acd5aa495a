#pragma once

#include "platform/kit/control.h"

#include <QPlainTextEdit>

#include <functional>
#include <string>

namespace kit {

// A multi-line edit bound to a text (UTF-8, line breaks as "\r\n" the way
// the Windows edit control keeps them). Lines wrap at the right edge, there
// is a vertical scroll bar and no horizontal one, and Enter makes a line
// break. The text goes back into the binding whenever the focus leaves.
//
// The change handler runs before every typed character (Backspace and Enter
// included) and before Delete, with the field as it is before the key, and
// after a paste or a cut; charCount() is what it sees. A false result drops
// the key (it has no effect after a paste or cut). It runs through runAction.
//
// Read-only: the text can be scrolled and selected but not changed; Esc then
// ends the dialog like on a push button, while in an editable one it does not.
class TMultiGet : public QPlainTextEdit, public TControl {
    Q_OBJECT
public:
    TMultiGet(TDialog* dialog, std::string_view objectName, int row, int col, int width, int height,
              Binding<std::string> value);

    using ChangeHandler = std::function<bool(TMultiGet&)>;
    void setOnChange(ChangeHandler handler) { m_onChange = std::move(handler); }

    void setReadOnlyField(bool readOnly);
    void setTabStop(bool tabStop) { m_tabStop = tabStop; }

    // The text as the binding gets it ("\r\n" line breaks).
    [[nodiscard]] std::string text() const;
    void setText(const std::string& text);
    // Characters the field holds, a line break counting two (as Windows
    // counts CR LF).
    [[nodiscard]] int charCount() const;

    void refresh() override;
    void writeBack() override;
    [[nodiscard]] bool isTabStop() const override { return m_tabStop; }
    [[nodiscard]] bool escEndsDialog() const override { return isReadOnly(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool runChange();

    Binding<std::string> m_value;
    ChangeHandler m_onChange;
    bool m_tabStop = true;
};

} // namespace kit
