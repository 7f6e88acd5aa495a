/*
 * Gives an entry field a small clickable picture and an action that F2 or a left click runs.
 * Initiate() and SetBitmap() both reach Default(), which places the picture as a child widget and
 * builds the click action. A click goes through that stored action, which first moves the focus to
 * the field, while F2 calls the field's action directly. Typed characters go to the shared
 * ui::KeyChar.
 */
#include "ui/xbmpget.h"

#include "ui/tget.h"

#include "platform/kit/app.h"
#include "platform/kit/bitmap.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

// Empty: an empty text or blanks only.
bool isBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

// Bitmaps this wide or wider stand further from the field's edge.
constexpr int kLargeBitmapWidth = 13;
// The room a field's vertical scroll bar takes at its right edge.
constexpr int kScrollBarRoom = 17;

} // namespace

BmpGetBitmap::BmpGetBitmap(TBmpGet* field, int top, int left, QPixmap pixmap,
                           std::function<void()> onClick, const std::optional<QCursor>& cursor)
    : QWidget(field), m_pixmap(std::move(pixmap)), m_onClick(std::move(onClick))
{
    setObjectName(field->objectName() + QStringLiteral("_bitmap"));
    // The picture never takes the focus itself; the click action gives it to the field.
    setFocusPolicy(Qt::NoFocus);
    if (cursor)
        setCursor(*cursor);
    setGeometry(left, top, std::min(m_pixmap.width(), field->width()),
                std::min(m_pixmap.height(), field->height()));
}

void BmpGetBitmap::paintEvent(QPaintEvent* /*event*/)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}

void BmpGetBitmap::mousePressEvent(QMouseEvent* event)
{
    // Accepted for every button, so that no press on the picture is passed on to the field as its
    // parent.
    event->accept();
    if (event->button() == Qt::LeftButton && m_onClick)
        m_onClick();
}

TBmpGet::TBmpGet(const BmpGetOptions& options)
    : kit::TGet(options), m_resName(options.cResName), m_bmpFile(options.cBmpFile),
      m_action(options.bAction)
{}

TBmpGet* TBmpGet::New(const BmpGetOptions& options)
{
    return new TBmpGet(options);
}

TBmpGet* TBmpGet::ReDefine(const BmpGetOptions& values)
{
    BmpGetOptions options = values;
    redefinedOptions(options);
    return new TBmpGet(options);
}

QPixmap TBmpGet::loadBitmap() const
{
    // The resource name wins over the file; a name of blanks only counts as none.
    if (!isBlank(m_resName))
        return kit::TBitmap::load(m_resName);
    return QPixmap(QString::fromStdString(m_bmpFile));
}

void TBmpGet::Default()
{
    // A bitmap without an action, or an action without a bitmap, shows nothing.
    if (!m_action || (isBlank(m_resName) && isBlank(m_bmpFile)))
        return;

    const QPixmap bitmap = loadBitmap();
    const int bw = bitmap.width();
    const bool large = bw >= kLargeBitmapWidth;
    const int top = large ? 2 : 1;
    int left = 2;
    // In a field 200 wide, a bitmap 16 wide starts at 200 - 16 - 5 = 179, or at 162 beside a
    // scroll bar. A right-aligned field keeps left at 2, which no resizing changes, so it needs no
    // handler.
    if (!(nStyle() & kit::ES_RIGHT)) {
        left = nWidth() - bw - (large ? 5 : 2);
        if (nStyle() & kit::WS_VSCROLL) {
            left -= kScrollBarRoom;
            setResized([this] {
                if (m_bmp)
                    m_bmp->move(nWidth() - m_bmp->width() - 22, m_bmp->y());
            });
        } else {
            setResized([this] {
                if (m_bmp)
                    m_bmp->move(nWidth() - m_bmp->width() - 5, m_bmp->y());
            });
        }
    }

    m_bmpAction = [this]() -> std::optional<long> {
        giveFocus();
        // Pending messages run first, so that lFocused() below tells where the focus really ended
        // up.
        kit::SYSREFRESH();
        // The control that had the focus may have refused to let it go.
        if (lFocused() && m_action)
            return m_action(*this);
        return std::nullopt;
    };
    m_bmp = new BmpGetBitmap(
        this, top, left, bitmap,
        [this] {
            if (m_bmpAction)
                (void)m_bmpAction();
        },
        m_bmpCursor);
    m_bmp->show();
}

void TBmpGet::Initiate(QWidget* hDlg)
{
    kit::TGet::Initiate(hDlg);
    Default();
}

long TBmpGet::KeyDown(int nKey, long nFlags)
{
    // Needs only an action, not a bitmap; without an action F2 goes to the kit like other keys.
    if (nKey == kit::VK_F2 && m_action)
        return m_action(*this);
    return kit::TGet::KeyDown(nKey, nFlags);
}

long TBmpGet::KeyChar(int nKey, long nFlags)
{
    return ui::KeyChar(*this, nKey, nFlags);
}

void TBmpGet::endBitmap()
{
    if (m_bmp) {
        // Not deleteLater(): the field must hold no bitmap control from here on.
        delete m_bmp;
        m_bmp = nullptr;
    }
}

void TBmpGet::SetBitmap(const std::string& cResName, const std::string& cBmpFile,
                        BmpGetAction bAction, std::optional<QCursor> oCursor)
{
    // The old picture must go first, because Default() overwrites m_bmp without deleting what it
    // points to.
    endBitmap();
    m_resName = cResName;
    m_bmpFile = cBmpFile;
    m_action = std::move(bAction);
    m_bmpCursor = std::move(oCursor);
    // With no action, or both names blank, this makes nothing and the field stays without a
    // picture.
    Default();
    Refresh();
}

void TBmpGet::DelBitmap()
{
    endBitmap();
    m_resName.clear();
    m_bmpFile.clear();
    m_action = nullptr;
    m_bmpCursor.reset();
}

} // namespace ui
