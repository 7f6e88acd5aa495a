#pragma once

#include "platform/kit/color.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QPainter;

// The main window of the kit. Its rectangle is in screen pixels (the
// window's own geometry, the title bar and frame that a window manager adds
// not counted). The client area is the part below the menu bar and above the
// status bar; child controls are placed in its pixels from its top-left
// corner, the button bar included (the bar lies over the top of it, as
// children do not move when the bar is there). The window owns its menu bar,
// button bar, status bar and children.
namespace kit {

class TBar;
class TMenu;
class TMsgBar;

// Window styles, by the values the screens give. (The scroll-bar and border
// styles are the entry fields' and live with them.)
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

struct WindowOptions {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    std::string title;
    std::uint32_t style = WS_OVERLAPPEDWINDOW;
    std::optional<COLORREF> textColor;       // default: the window text colour
    std::optional<COLORREF> backgroundColor; // default: the window colour
    std::string icon;                        // resources ":/lumora/icons/<name>_<size>.png"
    TMenu* menu = nullptr;                   // taken over by the window
};
class TWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TWindow(const WindowOptions& options);
    ~TWindow() override;

    enum class Show { Normal, Maximized, Minimized };

    // Parent of the window's child controls; coordinates in its pixels.
    [[nodiscard]] QWidget* clientArea() const { return m_client; }
    [[nodiscard]] TMenu* menu() const { return m_menu; }
    [[nodiscard]] TBar* bar() const { return m_bar; }
    [[nodiscard]] TMsgBar* msgBar() const { return m_msgBar; }
    [[nodiscard]] std::uint32_t style() const { return m_style; }

    // Moves the window (its restored place) to the centre of the screen.
    void center();

    // Shows the window, maximised or not; its rectangle stays its restored
    // size and place.
    void showWindow(Show how);
    // The size and place the window has when not maximised.
    [[nodiscard]] QRect restoredGeometry() const;

    // Shows the window, waits for its first paint, runs onInit before the
    // window takes any input (input that arrives meanwhile waits), then runs
    // the event loop until the window is closed.
    void activate(Show how, const std::function<void()>& onInit = {});

    // Closes the window as the close box does.
    void end();

    // Paints on the client area now, over its background and under its child
    // controls, as a drawing through the window's device context does: the
    // painter covers the client area, in its pixels. What is painted stays
    // until the client area changes size; then the background alone comes
    // back.
    using ClientPainting = std::function<void(QPainter& painter, const QSize& client)>;
    void paintClient(ClientPainting painting);

    // Called by TBar and TMsgBar as they are made for this window.
    void attachBar(TBar* bar);
    void attachMsgBar(TMsgBar* msgBar);

    // The icon of a resource name: ":/lumora/icons/<name in lower case>_<size>.png"
    // at every size there is; an empty icon when there is none.
    [[nodiscard]] static QIcon loadIcon(const std::string& name);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutBar();

    QWidget* m_client = nullptr;
    TMenu* m_menu = nullptr;
    TBar* m_bar = nullptr;
    TMsgBar* m_msgBar = nullptr;
    std::uint32_t m_style = WS_OVERLAPPEDWINDOW;
    QRect m_restored; // kept by the kit where it maximised the window itself
    ClientPainting m_clientPainting;
};

} // namespace kit
