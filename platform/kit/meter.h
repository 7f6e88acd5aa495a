#pragma once

#include "platform/kit/control.h"

#include <QWidget>

namespace kit {

// A progress meter: a bar that fills current / total of its width, with the
// percentage written across it. Colours: text and background (setMeterColors,
// here the meter's own: text colour 0 and background button face unless
// set), bar and text on the bar (blue 16711680 and white 16777215 unless
// set). set() repaints at once, so a long action that keeps the only thread
// still shows its progress.
class TMeter : public QWidget, public TControl {
    Q_OBJECT
public:
    TMeter(TDialog* dialog, std::string_view objectName, int row, int col, int width, int height,
           double total = 100);

    void setTotal(double total);
    [[nodiscard]] double total() const { return m_total; }
    void set(double current);
    [[nodiscard]] double current() const { return m_current; }
    [[nodiscard]] int percent() const;

    void setMeterColors(COLORREF text, COLORREF background);
    void setBarColors(COLORREF bar, COLORREF barText);
    void setShowPercent(bool show);
    [[nodiscard]] COLORREF barColor() const { return m_bar; }
    [[nodiscard]] COLORREF barTextColor() const { return m_barText; }
    [[nodiscard]] COLORREF paneColor() const { return m_pane; }
    [[nodiscard]] COLORREF meterTextColor() const { return m_text; }

    [[nodiscard]] bool acceptsFocus() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_total = 100;
    double m_current = 0;
    bool m_showPercent = true;
    COLORREF m_text = 0;
    COLORREF m_pane = 0;
    COLORREF m_bar = 16711680;
    COLORREF m_barText = 16777215;
};

} // namespace kit
