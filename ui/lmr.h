#pragma once

#include <QDate>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class TWindow;
class TMenu;
} // namespace kit

// Start-up and the main window. MAIN sets the program-wide settings and
// values, refuses a screen narrower than 800 pixels, makes the fonts, builds
// the main window OWND, has the data files made when the window first shows
// and runs the window until the operator closes it; then every table is
// closed. Every other screen is opened from the main window.
//
// The program-wide values are set once by MAIN and read by the screens.
// Texts are UTF-8.
namespace ui {

// The user: there is no login.
extern std::string PUSANDO;
// The computer's name as Windows gives it (at most 15 characters); empty if
// it cannot be read.
extern std::string PTERMINAL;
// Weekday name, ", " and the date of the start in the date format:
// "Sábado, 18/09/2004". Taken once; it does not follow midnight.
extern std::string PDATA;
// The primary screen's width in pixels.
extern int PVIDEO;
// The main window while MAIN runs, null before and after. Owner of every
// dialog but the line-entry dialog.
extern kit::TWindow* OWND;

inline constexpr std::string_view kMainTitle =
    "  Lumora 1.09  Sistema Gerenciador de Painel Eletronico";
// The maker's web site, shown in the status bar and opened by a click on it.
// A reserved example domain until the real address exists.
inline constexpr std::string_view kWebSite = "www.lumora.example";

inline constexpr std::string_view kResolutionText =
    "Sistema exige resolução mínima de 800 x 600  \r\n";
inline constexpr std::string_view kAttentionTitle = " Atenção ";
inline constexpr int kMinimumScreenWidth = 800;

// The program's entry: returns when the program is to end.
void MAIN();

// The main window's menu bar, its items wired to their screens. MAIN calls it
// once while it makes the main window, which takes the menu over.
[[nodiscard]] kit::TMenu* MENUPRINC();

// The status bar's own text: "Usuário : " + trimmed PUSANDO +
// "       Terminal : " + PTERMINAL.
[[nodiscard]] std::string statusText();

// The weekday name, ", " and the date in the kit's date format.
[[nodiscard]] std::string dateText(const QDate& date);

// The computer's name through GetComputerNameA; "" when it cannot be read.
[[nodiscard]] std::string computerName();

// Starts the desktop's web browser on the maker's web site, without a shell.
// Nothing is reported when no browser starts.
void openWebSite();

// The screens the main window opens. An empty one makes its bar button or
// menu item do nothing.
struct Screens {
    std::function<void(const std::string& panelName)> PAINEL; // "Painel 1" .. "Painel 8"
    std::function<void()> ACERTAHORA;
    std::function<void()> ZERARPAINEL;
    std::function<void()> CONFIGURAPAINEL;
    std::function<void()> INFOPAINEL;
};
// The screens the main window opens now: the program's own unless a test
// put others in their place.
[[nodiscard]] Screens& screens();
// The program's own screens.
[[nodiscard]] Screens defaultScreens();

// The stop box's text when VERARQ could not make or open data files; "" when
// nothing failed. The first kListedFailures failures are named with their
// reasons, the rest counted.
struct DataFileFailure {
    std::string file;
    std::string reason; // Portuguese
};
inline constexpr std::size_t kListedFailures = 3;
[[nodiscard]] std::string dataFilesFailureText(const std::vector<DataFileFailure>& failures);

// Where "today" comes from; the real clock unless a test sets another source
// (an empty function restores the clock).
void setTodaySource(std::function<QDate()> source);
[[nodiscard]] QDate today();

} // namespace ui
