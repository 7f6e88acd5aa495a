#include "ui/infopainel.h"

#include "platform/kit/color.h"
#include "platform/kit/control.h"
#include "platform/kit/dialog.h"
#include "platform/kit/label.h"
#include "platform/kit/multi_get.h"
#include "platform/kit/push_button.h"
#include "ui/dialog_frame.h"
#include "ui/fonts.h"

#include <array>
#include <string_view>

namespace ui {

namespace {

constexpr std::string_view kNotice =
    "Aviso: este programa de computador é protegido pelas leis de direitos autorais e por "
    "tratados internacionais. A reprodução ou a distribuição não autorizada deste programa, ou "
    "de qualquer parte dele, sujeita o infrator a sanções civis e criminais, aplicadas com o "
    "máximo rigor previsto na legislação em vigor no país.";

enum class Kind { Label, Notice, Button };

// One control after the header band, in control units. Labels are black on
// white in their own font; the notice is black on button face in the
// dialog's font; the button has the dialog's colours and font.
struct Control {
    Kind kind;
    std::string_view objectName;
    std::string_view text; // UTF-8; the notice's is CTEXTO
    int row;
    int col;
    int width;
    int height;
    const kit::TFont* const* font =
        nullptr; // labels only; the program's fonts are made at start-up
};

// The first three stand in the header band, in place of an explanation.
const std::array<Control, 5> kControls = {{
    {Kind::Label, "product_label", "Lumora 1.09.8", 5, 5, 80, 7, &FBOLD},
    {Kind::Label, "system_label", "Sistema Gerenciador de Painel Eletronico", 13, 5, 100, 7,
     &FNORMAL},
    {Kind::Label, "revision_label", "Revisão 09/2004.", 20, 5, 100, 7, &FNORMAL},
    {Kind::Notice, "notice", "", 35, 7, 160, 42},
    {Kind::Button, "sair_button", "Sair", 82, 6, 40, 21},
}};

void buildControls(kit::TDialog& dialog, InfoPainelContext& ctx)
{
    ctx.OINFOPAINEL = &dialog;
    for (const Control& c : kControls) {
        switch (c.kind) {
        case Kind::Label: {
            auto* label = new kit::TLabel(&dialog, c.objectName, c.row, c.col, std::string(c.text),
                                          c.width, c.height);
            label->setColors(kit::kBlack, kit::kWhite);
            if (*c.font != nullptr) {
                label->useFont(**c.font);
            }
            // Each holds one line; the system's full name is wider than its
            // box in this system's faces, and would lose its last word.
            label->widenToText();
            break;
        }
        case Kind::Notice: {
            // Shown from CTEXTO and never written back into it.
            auto* notice =
                new kit::TMultiGet(&dialog, c.objectName, c.row, c.col, c.width, c.height,
                                   kit::Binding<std::string>([&ctx] { return ctx.CTEXTO; },
                                                             [](const std::string&) {}));
            notice->setReadOnlyField(true);
            notice->setTabStop(false);
            notice->setColors(kit::kBlack, kit::GetSysColor(kit::COLOR_BTNFACE));
            break;
        }
        case Kind::Button:
            new kit::TPushButton(&dialog, c.objectName, c.row, c.col, c.width, c.height,
                                 std::string(c.text), [&dialog] { dialog.end(); });
            break;
        }
    }
}

} // namespace

void INFOPAINEL()
{
    const DialogFrame frame = dialogFrame(DialogId::InfoPainel);
    InfoPainelContext ctx;
    ctx.CTEXTO = std::string(kNotice);
    runDialog(frame, [&ctx](kit::TDialog& dialog) { buildControls(dialog, ctx); });
    ctx.OINFOPAINEL = nullptr;
}

} // namespace ui
