#include "platform/kit/window.h"

#include "platform/kit/bar.h"
#include "platform/kit/menu.h"
#include "platform/kit/msg_bar.h"
#include "platform/kit/runtime_error.h"
#include "platform/kit/x11_display.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include <QElapsedTimer>

namespace kit {

QIcon TWindow::loadIcon(const std::string& name)
{
    // The sizes are the ones the build rendered, read from the names, so
    // that the list of sizes stands only where the pictures are made.
    QIcon icon;
    const QDir icons(QStringLiteral(":/lumora/icons"));
    const QString prefix = QString::fromUtf8(name.c_str()).toLower() + QLatin1Char('_');
    for (const QString& file : icons.entryList({prefix + QStringLiteral("*.png")}, QDir::Files)) {
        bool isSize = false;
        const int size = file.mid(prefix.size(), file.size() - prefix.size() - 4).toInt(&isSize);
        if (isSize && size > 0)
            icon.addFile(icons.filePath(file), QSize(size, size));
    }
    return icon;
}

TWindow::TWindow(const WindowOptions& options) : m_style(options.style)
{
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(QString::fromUtf8(options.title.c_str()));

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (options.style & WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (options.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (options.style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (options.style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    if ((options.style & WS_CAPTION) == 0 && (options.style & WS_THICKFRAME) == 0)
        flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("main_window_body"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_client = new QWidget(body);
    m_client->setObjectName(QStringLiteral("client_area"));
    layout->addWidget(m_client, 1);
    setCentralWidget(body);

    QPalette palette = m_client->palette();
    palette.setColor(QPalette::WindowText,
                     options.textColor ? toQColor(*options.textColor) : sysColor(COLOR_WINDOWTEXT));
    palette.setColor(QPalette::Window, options.backgroundColor ? toQColor(*options.backgroundColor)
                                                               : sysColor(COLOR_WINDOW));
    m_client->setPalette(palette);
    m_client->setAutoFillBackground(true);
    m_client->installEventFilter(this);

    if (!options.icon.empty())
        setWindowIcon(loadIcon(options.icon));

    if (options.menu != nullptr) {
        m_menu = options.menu;
        setMenuBar(m_menu);
    }

    // The close box is the window manager's; Alt+F4 is its shortcut there, and
    // the kit's own where no window manager runs.
    auto* altF4 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    altF4->setObjectName(QStringLiteral("close_shortcut"));
    altF4->setContext(Qt::WindowShortcut);
    connect(altF4, &QShortcut::activated, this, &TWindow::end);

    setGeometry(options.left, options.top, options.right - options.left,
                options.bottom - options.top);
}

TWindow::~TWindow() = default;

void TWindow::attachBar(TBar* bar)
{
    m_bar = bar;
    layoutBar();
    // Controls made earlier for the client area would otherwise be drawn over the bar.
    bar->raise();
}

void TWindow::attachMsgBar(TMsgBar* msgBar)
{
    m_msgBar = msgBar;
    // Stretch 0 against the client area's 1: the status bar keeps its own height and the client
    // area takes the rest.
    if (auto* layout = qobject_cast<QVBoxLayout*>(centralWidget()->layout()))
        layout->addWidget(msgBar, 0);
}

void TWindow::layoutBar()
{
    if (m_bar == nullptr)
        return;
    m_bar->setGeometry(0, 0, m_client->width(), m_bar->sizeHint().height());
}

bool TWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        layoutBar();
        m_clientPainting = {};
    }
    // The background is filled before the paint event comes: what is painted
    // here lies over it, and the children are drawn over both.
    if (watched == m_client && event->type() == QEvent::Paint && m_clientPainting) {
        QPainter painter(m_client);
        m_clientPainting(painter, m_client->size());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TWindow::paintClient(ClientPainting painting)
{
    m_clientPainting = std::move(painting);
    m_client->repaint();
}

void TWindow::center()
{
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // A maximised or minimised window is centred by its restored size, not by the size it has now.
    const bool normal = !isMaximized() && !isMinimized();
    QRect placed(QPoint(0, 0), normal ? geometry().size() : restoredGeometry().size());
    placed.moveCenter(screen->geometry().center());
    if (normal) {
        setGeometry(placed);
    } else if (!m_restored.isNull()) {
        // The window stays maximised; the new place is used when changeEvent restores it.
        m_restored = placed;
    } else {
        // Qt keeps the restored place of a maximised window and takes a new
        // one only while the window is normal.
        const Qt::WindowStates state = windowState();
        setWindowState(Qt::WindowNoState);
        setGeometry(placed);
        setWindowState(state);
    }
}

void TWindow::showWindow(Show how)
{
    switch (how) {
    case Show::Normal: show(); break;
    case Show::Maximized:
        showMaximized();
        if (!x11::windowManagerRuns()) {
            // Nobody else will: take the screen's work area, keep the
            // restored rectangle for later.
            const QRect restored = normalGeometry();
            if (QScreen* screen = this->screen())
                setGeometry(screen->availableGeometry());
            m_restored = restored;
        }
        break;
    case Show::Minimized: showMinimized(); return;
    }
    // A window shown normal or maximised becomes the active one and takes
    // the keyboard. A window manager would see to it; without one X leaves
    // the focus where it was, and Alt+F4 or the menu keys would reach no
    // window until the operator clicked one.
    activateWindow();
}

void TWindow::activate(Show how, const std::function<void()>& onInit)
{
    showWindow(how);
    // Paint first, take no input: onInit runs before the operator can act.
    QElapsedTimer waited;
    waited.start();
    // Gives up after five seconds, so a window that is never exposed cannot hold up the start;
    // each pass handles events for at most 50 ms.
    while (windowHandle() != nullptr && !windowHandle()->isExposed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (onInit)
        runAction(onInit);
    // onInit may have closed the window. The closed signal would then already be past, and the
    // loop below would have nothing to end it.
    if (!isVisible())
        return;
    QEventLoop loop;
    connect(this, &TWindow::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

QRect TWindow::restoredGeometry() const
{
    // The saved rectangle counts only while the window is maximised; otherwise Qt's own record is
    // used.
    if (!m_restored.isNull() && isMaximized())
        return m_restored;
    return normalGeometry();
}

void TWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMaximized() && !m_restored.isNull()) {
        const QRect restored = m_restored;
        // Cleared before the move, so the rectangle is applied once and later state changes leave
        // the window where the operator puts it.
        m_restored = QRect();
        setGeometry(restored);
    }
}

void TWindow::end()
{
    close();
}

void TWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // A refused close emits nothing, so the loop in activate keeps running.
    if (event->isAccepted())
        emit closed();
}

} // namespace kit
