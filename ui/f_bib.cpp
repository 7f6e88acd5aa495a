/*
 * Library routines for the screens: a progress dialog and the index build that can run in it, a
 * striped window background, named values filled from a table's fields, the layout of taxpayer
 * numbers, and the list of installed printers. Several of them pass data through shared state, not
 * parameters: the named values, the workspace's current table and the main window OWND. BUILDINDEX
 * therefore needs its three named values set and its table current before it starts. Failures of
 * the index build and of the printer table are reported to the operator and not returned.
 */
#include "ui/f_bib.h"

#include "link/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/color.h"
#include "platform/kit/dialog.h"
#include "platform/kit/font.h"
#include "platform/kit/label.h"
#include "platform/kit/meter.h"
#include "platform/kit/runtime_error.h"
#include "platform/kit/window.h"
#include "platform/win/codepage.h"
#include "platform/win/profile.h"
#include "store/failure_text.h"
#include "ui/fonts.h"
#include "ui/lmr.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace ui {
namespace {

// PMETER's dialog: its size in pixels, then its controls in control units.
constexpr int kMeterDialogWidth = 345;
constexpr int kMeterDialogHeight = 125;
// Only the starting total: work that knows its own number of steps replaces it, as BUILDINDEX does
// with the record count.
constexpr double kMeterTotal = 10;
constexpr kit::COLORREF kMeterPane = 9689566; // red 222, green 217, blue 147

enum class MeterControlKind { Label, Meter };

struct MeterControl {
    MeterControlKind kind;
    std::string_view objectName;
    int row;
    int col;
    int width;
    int height;
    // The address of the global font pointer, not its value, so the font is looked up when the
    // dialog is made and not when this table is initialised.
    const kit::TFont* const* font;
};

constexpr MeterControl kMeterControls[] = {
    {MeterControlKind::Label, "message_label", 8, 10, 130, 15, &FNORMAL},
    {MeterControlKind::Meter, "meter", 25, 10, 150, 10, &FBOLD},
};

// The message label and the meter, made from the table.
struct MeterControls {
    kit::TLabel* label = nullptr;
    kit::TMeter* meter = nullptr;
};

MeterControls makeMeterControls(kit::TDialog& dialog, const std::string& message)
{
    MeterControls made;
    for (const MeterControl& c : kMeterControls) {
        kit::TControl* control = nullptr;
        if (c.kind == MeterControlKind::Label) {
            made.label =
                new kit::TLabel(&dialog, c.objectName, c.row, c.col, message, c.width, c.height);
            control = made.label;
        } else {
            made.meter = new kit::TMeter(&dialog, c.objectName, c.row, c.col, c.width, c.height,
                                         kMeterTotal);
            made.meter->setMeterColors(kit::kBlack, kMeterPane);
            made.meter->setShowPercent(true);
            control = made.meter;
        }
        // A font that has not been created leaves the control with its default one.
        if (*c.font != nullptr)
            control->useFont(**c.font);
    }
    return made;
}

// The stripes FILLBLUE paints are 3 pixels high; the blue falls by one a
// stripe from 250 and stays at 0 once it gets there.
constexpr int kStripeHeight = 3;

kit::COLORREF stripeColor(int k)
{
    // k counts from 1: stripe 1 has blue 250, stripe 250 has 1, and from stripe 251 on the maximum
    // holds it at 0. Blue is the high byte of a COLORREF, and green stays at 2.
    const int blue = std::max(0, 251 - k);
    return kit::COLORREF(blue) * 65536 + 2 * 256;
}

std::string utf8(std::string_view cp1252)
{
    return win::cp1252ToUtf8(cp1252);
}

// PCPFCGC's digits: eleven zeros for an empty number.
std::string taxpayerDigits(const Value& VCPF)
{
    std::string source;
    if (const std::string* text = VCPF.text()) {
        source = *text;
    } else if (const std::optional<double> n = VCPF.number(); n && *n != 0 && std::isfinite(*n)) {
        // The largest double has 309 digits before the point, so sign and terminator fit as well.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::trunc(*n));
        source = whole;
    }
    if (lnk::isEmptyText(source))
        return std::string(11, '0');
    std::string digits;
    // Dots, dashes, slashes and a minus sign fall out here, so a number that is already laid out
    // can be passed in again.
    for (char c : source) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

// Up to `count` digits from `from`; fewer, or none, where the digits end.
std::string digitsAt(const std::string& digits, std::size_t from, std::size_t count)
{
    // substr throws when its start lies beyond the end, hence the test for short numbers.
    return from < digits.size() ? digits.substr(from, count) : std::string();
}

std::string taxpayerLayout(const std::string& d)
{
    // Fourteen digits take the company form: "12345678901234" becomes "12.345.678/9012-34". Any
    // other count takes the personal form: "12345678901" becomes "123.456.789-01" and four blanks,
    // which makes both results 18 characters wide for full numbers.
    if (d.size() == 14)
        return digitsAt(d, 0, 2) + "." + digitsAt(d, 2, 3) + "." + digitsAt(d, 5, 3) + "/" +
               digitsAt(d, 8, 4) + "-" + digitsAt(d, 12, 2);
    return digitsAt(d, 0, 3) + "." + digitsAt(d, 3, 3) + "." + digitsAt(d, 6, 3) + "-" +
           digitsAt(d, 9, 2) + "    ";
}

constexpr const char* kDevices = "Devices";

// A profile string read whole: the buffer grows until the answer fits. A
// list comes back with a NUL after each name.
std::string profileString(const char* entry)
{
    // Windows returns size - 1 for a cut string and size - 2 for a cut list. With 1024 bytes a
    // list answer below 1022 is therefore complete; 1022 itself is read again with 2048.
    const win::DWORD cut = entry == nullptr ? 2 : 1; // what a cut answer leaves free
    for (win::DWORD size = 1024;; size *= 2) {
        std::string buffer(size, '\0');
        const win::DWORD n = win::GetProfileStringA(kDevices, entry, "", buffer.data(), size);
        // The second test ends the doubling at 16 MB and accepts what was read.
        if (n < size - cut || size >= (win::DWORD(1) << 24)) {
            buffer.resize(n);
            return buffer;
        }
    }
}

std::vector<std::string> splitAt(std::string_view text, char separator)
{
    // Empty parts are kept and there is at least one part: "a,,b" gives "a", "" and "b", and an
    // empty text gives one empty part.
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.emplace_back(
            text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

std::string upperAscii(std::string text)
{
    for (char& c : text) {
        // Bytes outside a to z, accented Windows-1252 letters among them, stay as they are
        // whatever the locale.
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text;
}

// The writes of GPRINTER into PRN: the first failure is reported, and
// nothing more is written after it.
class PrinterTable {
public:
    // The table must already be open in the workspace; without it the operator is told once and
    // the later calls do nothing.
    PrinterTable() : m_table(dbf::workspace().table("PRN"))
    {
        if (m_table == nullptr)
            kit::reportRuntimeError(
                "A tabela PRN não está aberta: a lista de impressoras não foi gravada.");
    }

    void zap()
    {
        write([&] { return m_table->zap(); });
    }

    void add(const std::string& printer, const std::string& value, const std::string& port)
    {
        // Each step goes through write, so a failed append also stops the field writes, which
        // would otherwise land in whichever record was current. Printer "Laser" with value
        // "winspool,Ne00:" and port "Ne00" stores "Laser,winspool,Ne00:" in PORTAW and
        // "Laser\NE00" in PORTAD.
        write([&] { return m_table->append(); });
        write([&] { return m_table->putText("IMPRES", printer); });
        write([&] { return m_table->putText("PORTAW", printer + "," + value); });
        write([&] { return m_table->putText("PORTAD", printer + "\\" + upperAscii(port)); });
    }

    void commit()
    {
        write([&] { return m_table->commit(); });
    }

private:
    template <class Write>
    void write(const Write& w)
    {
        if (m_table == nullptr)
            return;
        const dbf::Status st = w();
        if (st.ok())
            return;
        m_table = nullptr;
        kit::reportRuntimeError("Não foi possível gravar a lista de impressoras.\r\n" +
                                store::failureText(st));
    }

    dbf::Table* m_table = nullptr; // null once nothing more is to be written
};

} // namespace

bool PMETER(const MeterAction& action, const Value& message, const Value& title)
{
    kit::TDialog dialog(0, 0, kMeterDialogHeight, kMeterDialogWidth, title.textOr(kMeterTitle),
                        OWND, FNORMAL, kit::DialogStyle::None, "pmeter_dialog");
    const MeterControls controls = makeMeterControls(dialog, message.textOr(kMeterMessage));
    // Shared by reference with the close check, the init handler and the action. These references
    // stay valid because activate returns only after the dialog has ended.
    bool end = false;
    // Refuses to close the dialog while the work is running.
    dialog.setValid([&end] { return end; });
    dialog.setInit([&] {
        // An error inside the work is reported by the kit; the dialog closes
        // all the same, since nothing else could close it.
        if (action)
            kit::runAction([&] { action(*controls.meter, *controls.label, dialog, end); });
        // Must be set before dialog.end(), or the close check above would refuse.
        end = true;
        dialog.end();
    });
    dialog.activate(kit::Placement::Centred);
    return false;
}

void BUILDINDEX(kit::TMeter& meter, kit::TLabel&, kit::TDialog&, bool& end)
{
    const std::string INDICE = namedValue("INDICE").textOr("");
    const std::string XTAG = namedValue("XTAG").textOr("");
    const std::string VARIAVEL = namedValue("VARIAVEL").textOr("");
    dbf::Table* table = dbf::workspace().current();
    if (table == nullptr) {
        kit::reportRuntimeError("Não há tabela aberta para criar o índice " + utf8(INDICE) + ".");
        return;
    }
    // One step per record, so that the record number passed to the callback can serve as the
    // meter's position.
    meter.setTotal(table->recCount());
    const dbf::Status st = table->createIndex(INDICE, XTAG, VARIAVEL, [&](std::uint32_t recNo) {
        meter.set(recNo);
        // Lets the meter repaint during the build and handles waiting events, in which end may be
        // set. The callback then returns false, and the resulting Stopped status is not reported
        // as an error.
        QCoreApplication::processEvents();
        return !end;
    });
    if (!st.ok() && st.code() != dbf::Error::Stopped)
        kit::reportRuntimeError("Não foi possível criar o índice " + utf8(INDICE) + ".\r\n" +
                                store::failureText(st));
}

void FILLBLUE()
{
    if (OWND == nullptr)
        return;
    OWND->paintClient([](QPainter& painter, const QSize& client) {
        // A client area 600 pixels high gets 200 stripes, the last with blue 251 - 200 = 51.
        const int stripes = client.height() / kStripeHeight;
        for (int k = 1; k <= stripes; ++k)
            painter.fillRect(0, kStripeHeight * (k - 1), client.width(), kStripeHeight,
                             kit::toQColor(stripeColor(k)));
    });
}

// Copies the current table's fields into named values, from the current record or, when F_NEW is
// true, as the blank values for a new one. The answer is true even when no table is open.
bool PCRIA(const Value& F_PRE, const Value& F_NEW)
{
    const std::string prefix = F_PRE.textOr("");
    const bool fresh = F_NEW.logicalOr(false);
    dbf::Table* table = dbf::workspace().current();
    if (table == nullptr)
        return true;
    // Past the last record every field reads as the empty value of its kind.
    const std::uint32_t remembered = table->recNo();
    if (fresh)
        (void)table->goTo(table->recCount() + 1);
    for (const dbf::FieldDef& field : table->fields()) {
        Value value;
        switch (field.type) {
        case dbf::FieldType::Character: value = table->text(field.name); break;
        case dbf::FieldType::Numeric: value = table->number(field.name); break;
        case dbf::FieldType::Logical: value = table->logical(field.name); break;
        case dbf::FieldType::Date: value = table->date(field.name); break;
        }
        // Only nine characters of the field name are used: prefix "M" and field "VELOCIDADE" give
        // "MVELOCIDAD".
        setNamedValue(prefix + field.name.substr(0, 9), std::move(value));
    }
    // Puts the table back on the record it stood on before the blank values were read.
    if (fresh)
        (void)table->goTo(remembered);
    return true;
}

// The result goes into the value whose name VVAR holds; a blank name stores nothing, and the
// answer is true either way.
bool PCPFCGC(const Value& VCPF, const Value& VVAR)
{
    const std::string name(lnk::trimBlanks(VVAR.textOr("")));
    if (!name.empty())
        setNamedValue(name, taxpayerLayout(taxpayerDigits(VCPF)));
    return true;
}

std::vector<std::string> GPRINTER()
{
    std::vector<std::string> printers;
    const std::string names = profileString(nullptr);
    PrinterTable prn;
    // The old list is emptied first, so PRN ends up with the printers found in this run only.
    prn.zap();
    for (const std::string& line : splitAt(names, '\0')) {
        const std::string printer(lnk::trimTrailingBlanks(line));
        // The NUL after the last name yields empty parts, which are not printers.
        if (printer.empty())
            continue;
        const std::string value = profileString(printer.c_str());
        const std::vector<std::string> parts = splitAt(value, ',');
        // Part 0 is the driver and the ports follow: "winspool,Ne00:" has one port, "Ne00:",
        // stored without its colon. A printer with two ports appears twice, in the result and in
        // the table, and one without a port not at all.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            std::string port(lnk::trimBlanks(parts[i]));
            if (port.empty())
                break;
            if (port.back() == ':')
                port.pop_back();
            // Filled independently of the table, so the returned list is complete even after a
            // failed write.
            printers.push_back(printer);
            prn.add(printer, std::string(lnk::trimTrailingBlanks(value)), port);
        }
    }
    prn.commit();
    return printers;
}

} // namespace ui
