/*
 * Lays out flat buttons from left to right on a framed strip. The bar keeps one running position,
 * m_nextLeft, which addButton() advances and sizeHint() reads, so buttons stand in the order they
 * were added. Each button sets itself up once from its options and passes clicks to runAction().
 */
#include "platform/kit/bar.h"

#include "platform/kit/bitmap.h"
#include "platform/kit/color.h"
#include "platform/kit/font.h"
#include "platform/kit/msg_bar.h"
#include "platform/kit/runtime_error.h"
#include "platform/kit/window.h"

namespace kit {

TBtnBmp::TBtnBmp(const ButtonOptions& options, QSize size, QWidget* parent)
    : QToolButton(parent), m_message(options.message), m_group(options.group)
{
    if (!options.objectName.empty())
        setObjectName(QString::fromUtf8(options.objectName.c_str()));
    // Flat: the border is drawn only while the pointer is over the button.
    setAutoRaise(true);
    // A click leaves the keyboard focus where it was, for example in the edit field being filled.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    // Qt takes a single & as a shortcut mark, so "A&B" is stored as "A&&B" and drawn as "A&B".
    setText(
        QString::fromUtf8(options.caption.c_str()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    if (options.font != nullptr)
        setFont(options.font->qfont());
    if (!options.bitmap.empty()) {
        const QPixmap pixmap = TBitmap::load(options.bitmap);
        if (!pixmap.isNull()) {
            setIcon(QIcon(pixmap));
            setIconSize(pixmap.size());
        }
    }
    // Chosen by what was really set, not by what was asked for: a caption whose bitmap failed to
    // load gives a text-only button.
    if (!icon().isNull() && !text().isEmpty())
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    else if (!icon().isNull())
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (!options.tooltip.empty())
        setToolTip(QString::fromUtf8(options.tooltip.c_str()));
    setControlMessage(this, options.message);
    // The lambda holds its own copy of the action, since the options may be gone by the first
    // click.
    if (options.action)
        connect(this, &QToolButton::clicked, this,
                [action = options.action] { runAction(action); });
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
    // A child added to a window already on the screen stays hidden until it is shown.
    show();
}

TBtnBmp* TBar::addButton(const ButtonOptions& options)
{
    // Works on a copy so that a default name can be filled in; the first button becomes
    // "bar_button_1".
    ButtonOptions named = options;
    if (named.objectName.empty())
        named.objectName = "bar_button_" + std::to_string(m_buttons.size() + 1);
    // The first button never gets a gap. With buttons 40 wide, the first stands at 2 and the next
    // at 42, or at 50 when it starts a group.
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
    // m_nextLeft already includes the left margin: two ungrouped buttons 40 wide give 82 + 2 = 84.
    return QSize(m_nextLeft + kMargin, m_buttonSize.height() + 2 * kMargin);
}

} // namespace kit
