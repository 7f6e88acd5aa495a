/*
 * Starts the program and holds its main window. MAIN fills the program-wide values first because
 * later steps read them: dateText needs the date format, and buildMainWindow needs PVIDEO, the
 * fonts and the status texts. A click that opens a screen goes through openLineEditor or
 * openScreen to a routine in the table behind screens(), looked up at the moment of the click.
 * closeMainWindow is the common way out, for the operator as for a failed checkDataFiles; MAIN
 * then closes the tables before it deletes the window.
 */
#include "ui/lmr.h"

#include "platform/dbf/field.h"
#include "platform/dbf/status.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/bar.h"
#include "platform/kit/bitmap.h"
#include "platform/kit/color.h"
#include "platform/kit/menu.h"
#include "platform/kit/msg_bar.h"
#include "platform/kit/msg_box.h"
#include "platform/kit/picture.h"
#include "platform/kit/settings.h"
#include "platform/kit/window.h"
#include "platform/win/system.h"
#include "store/data_files.h"
#include "store/failure_text.h"
#include "ui/acertahora.h"
#include "ui/configurapainel.h"
#include "ui/fonts.h"
#include "ui/infopainel.h"
#include "ui/painel.h"
#include "ui/weekday.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

// The program's pictures are a static resource: naming it here links it in.
static void initProgramResources()
{
    // The macro declares a function of its own and cannot be used inside a namespace, so this
    // routine stands outside ui.
    Q_INIT_RESOURCE(lumora);
}

namespace ui {

std::string PUSANDO;
std::string PTERMINAL;
std::string PDATA;
int PVIDEO = 0;
kit::TWindow* OWND = nullptr;

namespace {

// Red 41, green 22, blue 111.
constexpr kit::COLORREF kMainBackground = 7280169;

// Held in a function so that it is constructed on the first call, whenever that comes. It starts
// empty, which today() takes as the real clock.
std::function<QDate()>& todaySource()
{
    static std::function<QDate()> source;
    return source;
}

// Strips blanks only, not tabs or line breaks. For "  ab " the first other character is at 2 and
// the last at 3, so substr(2, 2) gives "ab".
std::string trimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The primary screen measured by Qt, for the Windows layer's screen metrics.
int screenMetric(int index)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A width of 0 is below kMinimumScreenWidth, so without a screen MAIN stops before it builds a
    // window.
    if (screen == nullptr) {
        return 0;
    }
    switch (index) {
    case win::SM_CXSCREEN: return screen->geometry().width();
    case win::SM_CYSCREEN: return screen->geometry().height();
    default: return 0;
    }
}

} // namespace

void setTodaySource(std::function<QDate()> source)
{
    todaySource() = std::move(source);
}

QDate today()
{
    const std::function<QDate()>& source = todaySource();
    return source ? source() : QDate::currentDate();
}

std::string statusText()
{
    return "Usuário : " + trimBlanks(PUSANDO) + "       Terminal : " + PTERMINAL;
}

std::string dateText(const QDate& date)
{
    // An invalid date becomes the empty dbf::Date, so its year, month and day are never read. The
    // date format is read at each call, which is why MAIN sets it before it fills PDATA.
    const dbf::Date day =
        date.isValid() ? dbf::Date{date.year(), date.month(), date.day()} : dbf::Date{};
    return PSEMA(date) + ", " + kit::dateToText(day, kit::dateFormat());
}

std::string computerName()
{
    char name[win::MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the buffer's capacity, terminator included, and comes back on success as the
    // name's length without it. The string is therefore built from exactly that many characters.
    win::DWORD size = sizeof name;
    if (!win::GetComputerNameA(name, &size)) {
        return {};
    }
    return std::string(name, size);
}

void openWebSite()
{
    // The desktop's own opener picks the browser; it is started directly,
    // with the address as its one argument, never through a shell. Whether it
    // starts is not reported.
    const QString address = QStringLiteral("https://") +
                            QString::fromUtf8(kWebSite.data(), qsizetype(kWebSite.size())) +
                            QStringLiteral("/");
    (void)QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{address});
}

Screens defaultScreens()
{
    // Each screen of the program puts its routine here.
    Screens all;
    all.PAINEL = PAINEL;
    all.ACERTAHORA = ACERTAHORA;
    all.ZERARPAINEL = ZERARPAINEL;
    all.CONFIGURAPAINEL = CONFIGURAPAINEL;
    all.INFOPAINEL = INFOPAINEL;
    return all;
}

Screens& screens()
{
    // Filled from defaultScreens() on the first call only; a routine assigned through the returned
    // reference stays in place for later clicks.
    static Screens all = defaultScreens();
    return all;
}

namespace {

// Shared by the menu items and the bar buttons. Panel 3 opens the editor with "Painel 3"; keep
// this form, as the line-entry dialog's panelTable expects the digit as the eighth character of a
// panel's name.
void openLineEditor(int panel)
{
    if (const auto& editor = screens().PAINEL) {
        editor("Painel " + std::to_string(panel));
    }
}

void openScreen(const std::function<void()>& screen)
{
    if (screen) {
        screen();
    }
}

// Does nothing while there is no window, so a call before the window is made or after MAIN has
// deleted it is harmless.
void closeMainWindow()
{
    if (OWND != nullptr) {
        OWND->end();
    }
}

} // namespace

kit::TMenu* MENUPRINC()
{
    auto* menu = new kit::TMenu;

    kit::TMenuPopup* panels = menu->addPopup("  Painel de Mensagens  ");
    panels->addSeparatorLine();
    for (int panel = 1; panel <= store::kPanelCount; ++panel) {
        // The number is captured by value, so each item keeps its own panel; a reference would
        // outlive the loop variable.
        panels->addItem("Configurar Painel " + std::to_string(panel),
                        [panel] { openLineEditor(panel); });
    }
    panels->addSeparatorLine();

    kit::TMenuPopup* setUp = menu->addPopup("  Configurações do Painel");
    setUp->addSeparatorLine();
    setUp->addItem("Acertar Data e Hora", [] { openScreen(screens().ACERTAHORA); });
    setUp->addItem("Zerar Conteúdo do Painal", [] { openScreen(screens().ZERARPAINEL); });
    setUp->addItem("Configurar Painel", [] { openScreen(screens().CONFIGURAPAINEL); });
    setUp->addSeparatorLine();

    kit::TMenuPopup* system = menu->addPopup("  Sistema  ");
    system->addSeparatorLine();
    system->addItem("Informações do Sistema", [] { openScreen(screens().INFOPAINEL); });
    system->addItem("Encerrar o Sistema", closeMainWindow);
    system->addSeparatorLine();

    return menu;
}

std::string dataFilesFailureText(const std::vector<DataFileFailure>& failures)
{
    if (failures.empty()) {
        return {};
    }
    // A data folder that cannot be written fails every one of the eighteen
    // files; listed in full, the box would stand taller than the screen, its
    // OK button out of reach. The first ones say what is wrong.
    std::string text;
    // The smaller of the two counts also keeps the subtraction below from wrapping round. With 18
    // failures 3 are listed and "outros 15 arquivos" follows; with 4 the singular sentence is
    // used; with 3 or fewer neither is added.
    const std::size_t listed = std::min(failures.size(), kListedFailures);
    for (std::size_t i = 0; i < listed; ++i) {
        const DataFileFailure& failure = failures[i];
        text += "Não foi possível criar ou abrir o arquivo " + failure.file + "\r\n";
        if (!failure.reason.empty()) {
            text += failure.reason + "\r\n";
        }
        text += "\r\n";
    }
    if (const std::size_t more = failures.size() - listed; more == 1) {
        text += "Também não foi possível criar ou abrir outro arquivo.\r\n\r\n";
    } else if (more > 1) {
        text += "Também não foi possível criar ou abrir outros " + std::to_string(more) +
                " arquivos.\r\n\r\n";
    }
    text += "O sistema será encerrado.\r\n";
    return text;
}

namespace {

// The data files must stand before the operator works: a start whose files
// could not be made or opened is told so and ends.
void checkDataFiles()
{
    const store::Result result = store::VERARQ();
    if (result.ok()) {
        return;
    }
    std::vector<DataFileFailure> failures;
    for (const store::Failure& failure : result.failures) {
        failures.push_back({failure.file, store::failureText(failure)});
    }
    // The box comes before the close, so the operator learns the reason while the window is still
    // there.
    kit::MSGSTOP(dataFilesFailureText(failures), std::string(kAttentionTitle));
    closeMainWindow();
}

void buildMainWindow()
{
    // The restored size and place; shown maximised, centred below.
    kit::WindowOptions options;
    options.top = 0;
    options.left = 0;
    options.bottom = 550;
    options.right = 750;
    options.title = std::string(kMainTitle);
    options.style = kit::WS_OVERLAPPEDWINDOW | kit::WS_CLIPCHILDREN;
    options.textColor = kit::kBlack;
    options.backgroundColor = kMainBackground;
    options.icon = "quiveral";
    options.menu = MENUPRINC();
    // Set before the bar, the bitmap and the status bar are made, since all of them are built on
    // this window.
    OWND = new kit::TWindow(options);
    OWND->setObjectName(QStringLiteral("main_window"));

    // MAIN has already refused narrower screens, so this is true at exactly 800 pixels, and a
    // wider screen takes the second pair of places.
    const bool fixedPlace = PVIDEO == kMinimumScreenWidth;
    new kit::TBitmap(OWND->clientArea(), fixedPlace ? 73 : 157, fixedPlace ? 105 : 220, "fundo");

    auto* bar = new kit::TBar(OWND, 60, 40, true);
    bar->setObjectName(QStringLiteral("button_bar"));
    for (int panel = 1; panel <= store::kPanelCount; ++panel) {
        const std::string n = std::to_string(panel);
        kit::ButtonOptions button;
        button.caption = "Painel " + n;
        // The pointer is read here and is null until PFONTES has run, so the fonts must be made
        // before this window.
        button.font = FBOLD;
        button.message = "Manutenção no painel " + n;
        button.tooltip = "Manutenção no Painel " + n;
        button.action = [panel] { openLineEditor(panel); };
        button.objectName = "painel_" + n + "_button";
        bar->addButton(button);
    }
    kit::ButtonOptions exit;
    exit.bitmap = "sair1";
    exit.message = "Sair do Sistema";
    exit.tooltip = "Sair do Sistema";
    exit.action = closeMainWindow;
    exit.group = true;
    exit.objectName = "sair_button";
    bar->addButton(exit);

    auto* status = new kit::TMsgBar(OWND, statusText(), true, kit::kBlack);
    status->setObjectName(QStringLiteral("status_bar"));
    status->addKeyboard();
    kit::MsgItemOptions site;
    site.width = 150;
    site.text = std::string(kWebSite);
    site.textColor = kit::kNavy;
    site.action = openWebSite;
    site.objectName = "site_item";
    status->addItem(site);
    OWND->center();
    kit::MsgItemOptions date;
    date.width = 155;
    date.text = PDATA;
    date.objectName = "date_item";
    status->addItem(date);
}

} // namespace

void MAIN()
{
    initProgramResources();

    kit::setDateFormat("dd/mm/yyyy");
    kit::setEpoch(1930);
    kit::setConfirm(true);
    dbf::workspace().setDeletedHidden(true);
    // Tables are always opened exclusively, and DBF with CDX indexes is the
    // one kind of table there is.

    PUSANDO = "Supervisor";
    PTERMINAL = computerName();
    PDATA = dateText(today());
    // The source must be in place before the next line asks for the width, which then comes from
    // screenMetric.
    win::setSystemMetricsSource(screenMetric);
    PVIDEO = win::GetSystemMetrics(win::SM_CXSCREEN);

    // Leaves before fonts, window or tables exist, so there is nothing to release on this path.
    if (PVIDEO < kMinimumScreenWidth) {
        kit::MSGSTOP(std::string(kResolutionText), std::string(kAttentionTitle));
        return;
    }

    PFONTES();
    QApplication::setWindowIcon(kit::TWindow::loadIcon("quiveral"));
    buildMainWindow();

    // The check is handed over as a callback because it may have to close the window, which must
    // already be running for that. The lines below are reached once the window has ended.
    OWND->activate(kit::TWindow::Show::Maximized, checkDataFiles);

    (void)dbf::workspace().closeAll();
    delete OWND;
    // Cleared so that closeMainWindow and other users of the pointer see that the window is gone.
    OWND = nullptr;
}

} // namespace ui
