#pragma once

#include "platform/kit/control.h"

#include <QComboBox>

#include <string>
#include <vector>

namespace kit {

// A drop-down list, choice only (no typing), bound to a text (UTF-8). The
// items are fixed at creation. When the bound value is none of the items
// (nothing chosen yet) the list takes its first item and stores it into the
// binding. Every change of the choice is stored at once, so the binding
// holds it before the list's validation runs. `listHeight` is the height of
// the control with its list open, in control units, like a Windows combo
// box: the list shows as many items as fit below the closed box.
class TComboBox : public QComboBox, public TControl {
    Q_OBJECT
public:
    TComboBox(TDialog* dialog, std::string_view objectName, int row, int col, int width,
              int listHeight, const std::vector<std::string>& items, Binding<std::string> value);

    [[nodiscard]] std::string currentItem() const;

    void refresh() override;
    void writeBack() override;

    // Fits the closed height and the open list to the font; runs by itself
    // whenever the font changes.
    void fitToFont();

protected:
    // The wheel changes the choice only while the list has the focus, so it
    // cannot change a value behind the focus rules.
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Binding<std::string> m_value;
    int m_listHeight = 0;
};

} // namespace kit
