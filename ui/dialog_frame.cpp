/*
 * Turns a dialog identifier into a frame and runs that frame as a modal window. Constant tables
 * hold each dialog's place, size, title, picture and header band. dialogFrame copies one row into
 * a DialogFrame, with the rectangle worked out from the global screen width PVIDEO, and runDialog
 * builds the window from it. The line-entry dialog has no row: its frame is derived from the
 * rectangle of the editor that owns it.
 */
#include "ui/dialog_frame.h"

#include "platform/dbf/workspace.h"
#include "platform/kit/bitmap.h"
#include "platform/kit/color.h"
#include "platform/kit/control.h"
#include "platform/kit/dialog.h"
#include "platform/kit/label.h"
#include "platform/kit/window.h"
#include "ui/fonts.h"
#include "ui/lmr.h"

#include <array>
#include <cassert>
#include <memory>

namespace ui {
namespace {

// The first label is the area left of the picture, the next two are the strips above and below it,
// the last is the area to its right. Change these rows together with the band's bitmapTop and
// bitmapLeft, or labels and picture no longer meet.
constexpr std::array<BandLabel, 4> kClockBlanks = {{
    {0, 0, 120, 30},
    {0, 120, 58, 3},
    {27, 120, 58, 3},
    {3, 144, 38, 26},
}};
constexpr std::array<BandLabel, 4> kClearBlanks = {{
    {0, 0, 120, 30},
    {0, 120, 24, 3},
    {27, 120, 24, 3},
    {0, 144, 29, 30},
}};
// The gap here is 16 units square, rows 7 to 23 and columns 120 to 136, which is 32 pixels a side.
constexpr std::array<BandLabel, 4> kSetUpBlanks = {{
    {0, 0, 120, 30},
    {0, 120, 158, 7},
    {23, 120, 158, 7},
    {7, 136, 140, 16},
}};
constexpr std::array<BandLabel, 4> kInfoBlanks = {{
    {0, 0, 120, 30},
    {0, 120, 58, 3},
    {27, 120, 58, 3},
    {3, 144, 38, 24},
}};

// The bitmaps fill the gap the blank labels leave: a 48-pixel one at (3, 120)
// covers rows 3 to 27 and columns 120 to 144 in control units.
const HeaderBand kClockBand{
    kClockBlanks, {7, 15, 90, 20}, "Este procedimento,\nacerta data e Hora dos Painéis", 3, 120};
const HeaderBand kClearBand{
    kClearBlanks, {10, 15, 100, 20}, "Este procedimento,\napaga o conteúdo dos Painéis", 3, 120};
const HeaderBand kSetUpBand{kSetUpBlanks, {11, 15, 80, 8}, "Configuração dos Painéis", 7, 120};
// The information box puts its own identification labels in the band.
const HeaderBand kInfoBand{kInfoBlanks, {}, "", 3, 120};

// The four numbers are top, left, width and height, while a DialogRect holds four edges. Bands are
// referred to by address, so they must live as long as this table.
const std::array<DialogLayout, 5> kLayouts = {{
    {DialogId::AcertaHora, "  Acertar Data e Hora dos paineis", 128, 225, 345, 350, "Relogio",
     &kClockBand, "acertahora_dialog"},
    {DialogId::ZerarPainel, "  Zerar conteúdo dos paineis", 128, 225, 345, 350, "Ok2", &kClearBand,
     "zerarpainel_dialog"},
    {DialogId::ConfiguraPainel, "  SetUp do Painel", 145, 130, 550, 320, "configura", &kSetUpBand,
     "configurapainel_dialog"},
    {DialogId::InfoPainel, "  Informações", 190, 225, 345, 220, "Software", &kInfoBand,
     "infopainel_dialog"},
    {DialogId::Painel, "  Manutenção em linhas do ", 110, 7, 780, 386, "", nullptr,
     "painel_dialog"},
}};

kit::TLabel* bandLabel(kit::TDialog& dialog, const std::string& name, const BandLabel& place,
                       const std::string& text)
{
    auto* label =
        new kit::TLabel(&dialog, name, place.top, place.left, text, place.width, place.height);
    label->setBorder(false);
    label->setColors(kit::kBlack, kit::kWhite);
    // The font is a global pointer that may be null; the label then keeps the font it was made
    // with.
    if (FBOLD != nullptr) {
        static_cast<kit::TControl*>(label)->setFont(*FBOLD);
    }
    return label;
}

// Every table a dialog's routine opened is closed when the dialog has ended,
// also when an error leaves the routine.
class CloseTablesAtEnd {
public:
    explicit CloseTablesAtEnd(bool active) : m_active(active) {}
    ~CloseTablesAtEnd()
    {
        // The result is dropped because this may run while an exception unwinds.
        if (m_active) {
            (void)dbf::workspace().closeAll();
        }
    }
    // A copy would close the tables a second time, at its own end.
    CloseTablesAtEnd(const CloseTablesAtEnd&) = delete;
    CloseTablesAtEnd& operator=(const CloseTablesAtEnd&) = delete;

private:
    bool m_active;
};

} // namespace

const DialogLayout& dialogLayout(DialogId id)
{
    for (const DialogLayout& layout : kLayouts) {
        if (layout.id == id) {
            return layout;
        }
    }
    // With NDEBUG defined the assert is gone, and an identifier without a row gets the first
    // layout.
    assert(false && "every DialogId has a layout");
    return kLayouts.front();
}

bool opensAtFixedPlace(int screenWidth)
{
    // Equality, not "at most": start-up refuses narrower screens.
    return screenWidth == kFixedPlaceWidth;
}

DialogRect dialogRect(DialogId id, int screenWidth)
{
    const DialogLayout& layout = dialogLayout(id);
    // The set-up dialog on an 800-pixel screen gives top 145, left 130, bottom 145 + 320 = 465,
    // right 130 + 550 = 680; on a 1024-pixel screen it gives 0, 0, 320, 550.
    if (opensAtFixedPlace(screenWidth)) {
        return {layout.fixedTop, layout.fixedLeft, layout.fixedTop + layout.height,
                layout.fixedLeft + layout.width};
    }
    return {0, 0, layout.height, layout.width};
}

DialogRect lineEntryRect(const DialogRect& editor)
{
    // An editor at 110, 7, 496, 787 gives 135, 62, 471, 732: 110 pixels narrower and 50 lower in
    // height.
    return {editor.LI + 25, editor.CI + 55, editor.LF - 25, editor.CF - 55};
}

DialogFrame dialogFrame(DialogId id, const std::string& panelName)
{
    const DialogLayout& layout = dialogLayout(id);
    DialogFrame frame;
    frame.rect = dialogRect(id, PVIDEO);
    frame.title = std::string(layout.title);
    // The layout's title ends in a blank, so "Painel 1" can be appended as it is. For the other
    // dialogs panelName is ignored.
    if (id == DialogId::Painel) {
        frame.title += panelName;
    }
    frame.band = layout.band;
    frame.bitmap = layout.bitmap;
    frame.objectName = std::string(layout.objectName);
    return frame;
}

DialogFrame lineEntryFrame(const DialogRect& editorRect, std::string title, kit::TDialog* editor)
{
    DialogFrame frame;
    frame.rect = lineEntryRect(editorRect);
    frame.title = std::move(title);
    frame.owner = editor;
    frame.objectName = "novalinha_dialog";
    // Its end leaves the line editor's tables open.
    frame.closeTablesAtEnd = false;
    return frame;
}

void createHeaderBand(kit::TDialog& dialog, const HeaderBand& band, std::string_view bitmap)
{
    int n = 0;
    for (const BandLabel& blank : band.blanks) {
        bandLabel(dialog, "band_blank_" + std::to_string(++n), blank, {});
    }
    if (!band.explanationText.empty()) {
        bandLabel(dialog, "band_text", band.explanation, std::string(band.explanationText));
    }
    if (!bitmap.empty()) {
        // The bitmap takes its place in pixels, whereas the labels take control units, hence the
        // conversion: (3, 120) becomes (6, 240).
        new kit::TBitmap(&dialog, kit::unitsToPixels(band.bitmapTop),
                         kit::unitsToPixels(band.bitmapLeft), std::string(bitmap));
    }
}

void runDialog(const DialogFrame& frame, const std::function<void(kit::TDialog&)>& build)
{
    // Declared before the dialog so that it is destroyed after it: the controls are gone by the
    // time the tables they may show are closed.
    const CloseTablesAtEnd closeTables(frame.closeTablesAtEnd);
    QWidget* owner =
        frame.owner != nullptr ? static_cast<QWidget*>(frame.owner) : static_cast<QWidget*>(OWND);
    // The kit's standard dialog: modal, a caption with its system menu and
    // close box, no minimise, maximise or context-help button, fixed size,
    // button text on button face.
    const auto dialog = std::make_unique<kit::TDialog>(
        frame.rect.LI, frame.rect.CI, frame.rect.LF, frame.rect.CF, frame.title, owner, FNORMAL,
        kit::DialogStyle::Standard, frame.objectName);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The band comes first, so controls that build adds are later siblings, which Qt stacks above
    // it.
    if (frame.band != nullptr) {
        createHeaderBand(*dialog, *frame.band, frame.bitmap);
    }
    // Calling an empty std::function would throw, so a frame may be run without a builder.
    if (build) {
        build(*dialog);
    }
    dialog->activate(opensAtFixedPlace(PVIDEO) ? kit::Placement::AtCorner
                                               : kit::Placement::Centred);
}

} // namespace ui
