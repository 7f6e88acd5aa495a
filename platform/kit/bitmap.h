#pragma once

#include <QPixmap>
#include <QWidget>

#include <string>

// A picture from the program's resources, shown borderless and unstretched at
// the picture's natural size. Names match regardless of case: "Relogio",
// "RELOGIO" and "relogio" are the resource ":/lumora/bitmaps/relogio.png".
// The widget is a child of its parent and placed in the parent's pixels; it
// does not move when the parent is resized. A missing resource gives an
// empty picture (0 x 0), never a failure.
namespace kit {

class TBitmap : public QWidget {
    Q_OBJECT
public:
    TBitmap(QWidget* parent, int topPixels, int leftPixels, const std::string& name);

    [[nodiscard]] bool isLoaded() const { return !m_pixmap.isNull(); }
    [[nodiscard]] const QPixmap& pixmap() const { return m_pixmap; }
    [[nodiscard]] const std::string& name() const { return m_name; }

    [[nodiscard]] QSize sizeHint() const override;

    // The resource path of a bitmap name, and the bitmap at its natural size
    // (a null pixmap when the resource does not exist).
    [[nodiscard]] static QString resourcePath(const std::string& name);
    [[nodiscard]] static QPixmap load(const std::string& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_name;
    QPixmap m_pixmap;
};

} // namespace kit
