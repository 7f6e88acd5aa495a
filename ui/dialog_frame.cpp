#include "ui/dialog_frame.h"

#include "ui/lmr.h"

#include <array>
#include <cassert>

namespace ui {
namespace {

constexpr std::array<BandLabel, 4> kClockBlanks = {{
    {0, 0, 120, 30}, {0, 120, 58, 3}, {27, 120, 58, 3}, {3, 144, 38, 26},
}};
constexpr std::array<BandLabel, 4> kClearBlanks = {{
    {0, 0, 120, 30}, {0, 120, 24, 3}, {27, 120, 24, 3}, {0, 144, 29, 30},
}};
constexpr std::array<BandLabel, 4> kSetUpBlanks = {{
    {0, 0, 120, 30}, {0, 120, 158, 7}, {23, 120, 158, 7}, {7, 136, 140, 16},
}};
constexpr std::array<BandLabel, 4> kInfoBlanks = {{
    {0, 0, 120, 30}, {0, 120, 58, 3}, {27, 120, 58, 3}, {3, 144, 38, 24},
}};

// The bitmaps fill the gap the blank labels leave: a 48-pixel one at (3, 120)
// covers rows 3 to 27 and columns 120 to 144 in control units.
const HeaderBand kClockBand{kClockBlanks, {7, 15, 90, 20},
                            "Este procedimento,\nacerta data e Hora dos Painéis", 3, 120};
const HeaderBand kClearBand{kClearBlanks, {10, 15, 100, 20},
                            "Este procedimento,\napaga o conteúdo dos Painéis", 3, 120};
const HeaderBand kSetUpBand{kSetUpBlanks, {11, 15, 80, 8}, "Configuração dos Painéis", 7, 120};
// The information box puts its own identification labels in the band.
const HeaderBand kInfoBand{kInfoBlanks, {}, "", 3, 120};

const std::array<DialogLayout, 5> kLayouts = {{
    {DialogId::AcertaHora, "  Acertar Data e Hora dos paineis", 128, 225, 345, 350, "Relogio",
     &kClockBand},
    {DialogId::ZerarPainel, "  Zerar conteúdo dos paineis", 128, 225, 345, 350, "Ok2",
     &kClearBand},
    {DialogId::ConfiguraPainel, "  SetUp do Painel", 145, 130, 550, 320, "configura",
     &kSetUpBand},
    {DialogId::InfoPainel, "  Informações", 190, 225, 345, 220, "Software", &kInfoBand},
    {DialogId::Painel, "  Manutenção em linhas do ", 110, 7, 780, 386, "", nullptr},
}};

} // namespace

const DialogLayout& dialogLayout(DialogId id)
{
    for (const DialogLayout& layout : kLayouts) {
        if (layout.id == id) {
            return layout;
        }
    }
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
    if (opensAtFixedPlace(screenWidth)) {
        return {layout.fixedTop, layout.fixedLeft, layout.fixedTop + layout.height,
                layout.fixedLeft + layout.width};
    }
    return {0, 0, layout.height, layout.width};
}

DialogRect lineEntryRect(const DialogRect& editor)
{
    return {editor.LI + 25, editor.CI + 55, editor.LF - 25, editor.CF - 55};
}

DialogFrame dialogFrame(DialogId id, const std::string& panelName)
{
    const DialogLayout& layout = dialogLayout(id);
    DialogFrame frame;
    frame.rect = dialogRect(id, PVIDEO);
    frame.title = std::string(layout.title);
    if (id == DialogId::Painel) {
        frame.title += panelName;
    }
    frame.band = layout.band;
    frame.bitmap = layout.bitmap;
    return frame;
}

DialogFrame lineEntryFrame(const DialogRect& editorRect, std::string title, kit::TDialog* editor)
{
    DialogFrame frame;
    frame.rect = lineEntryRect(editorRect);
    frame.title = std::move(title);
    frame.owner = editor;
    // Its end leaves the line editor's tables open.
    frame.closeTablesAtEnd = false;
    return frame;
}

} // namespace ui
