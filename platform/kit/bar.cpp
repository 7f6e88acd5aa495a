#include "platform/kit/bar.h"

#include "platform/kit/bitmap.h"
#include "platform/kit/color.h"
#include "platform/kit/font.h"
#include "platform/kit/msg_bar.h"
#include "platform/kit/runtime_error.h"
#include "platform/kit/window.h"

namespace kit {

TBtnBmp::TBtnBmp(const ButtonSpec& spec, QSize size, QWidget* parent)
    : QToolButton(parent), m_message(spec.message), m_group(spec.group)
{
    if (!spec.objectName.empty())
        setObjectName(QString::fromUtf8(spec.objectName.c_str()));
    // Flat: the border is drawn only while the pointer is over the button.
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    setText(QString::fromUtf8(spec.caption.c_str()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    if (spec.font != nullptr)
        setFont(spec.font->qfont());
    if (!spec.bitmap.empty()) {
        const QPixmap pixmap = TBitmap::load(spec.bitmap);
        if (!pixmap.isNull()) {
            setIcon(QIcon(pixmap));
            setIconSize(pixmap.size());
        }
    }
    if (!icon().isNull() && !text().isEmpty())
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    else if (!icon().isNull())
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (!spec.tooltip.empty())
        setToolTip(QString::fromUtf8(spec.tooltip.c_str()));
    setControlMessage(this, spec.message);
    if (spec.action)
        connect(this, &QToolButton::clicked, this, [action = spec.action] { runAction(action); });
}

TBar::TBar(TWindow* window, int buttonWidth, int buttonHeight, bool threeD)
    : QFrame(window != nullptr ? window->clientArea() : nullptr),
      m_buttonSize(buttonWidth, buttonHeight)
{
    setObjectName(QStringLiteral("button_bar"));
    if (threeD) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, sysColor(COLOR_BTNFACE));
    palette.setColor(QPalette::WindowText, sysColor(COLOR_BTNTEXT));
    palette.setColor(QPalette::ButtonText, sysColor(COLOR_BTNTEXT));
    setPalette(palette);
    setAutoFillBackground(true);
    if (window != nullptr)
        window->attachBar(this);
    show();
}

TBtnBmp* TBar::addButton(const ButtonSpec& spec)
{
    ButtonSpec named = spec;
    if (named.objectName.empty())
        named.objectName = "bar_button_" + std::to_string(m_buttons.size() + 1);
    if (named.group && !m_buttons.empty())
        m_nextLeft += kGroupGap;
    auto* button = new TBtnBmp(named, m_buttonSize, this);
    button->move(m_nextLeft, kMargin);
    button->show();
    m_nextLeft += m_buttonSize.width();
    m_buttons.push_back(button);
    return button;
}

QSize TBar::sizeHint() const
{
    return QSize(m_nextLeft + kMargin, m_buttonSize.height() + 2 * kMargin);
}

}  // namespace kit
