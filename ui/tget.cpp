#include "ui/tget.h"

#include "platform/kit/app.h"
#include "platform/kit/dialog.h"
#include "platform/kit/get.h"
#include "platform/kit/settings.h"

#include <algorithm>
#include <array>
#include <string>

namespace ui {

int accentedCapital(int nKey)
{
    // Windows-1252: each of these lower-case letters stands 32 above its
    // capital. ä ë ï ö ü ñ and the rest are not in the list on purpose.
    static constexpr std::array<int, 18> kLetters = {227, 225, 226, 224, 233, 234, 232, 237, 238,
                                                     236, 245, 243, 244, 242, 250, 251, 249, 231};
    return std::find(kLetters.begin(), kLetters.end(), nKey) != kLetters.end() ? nKey - 32 : nKey;
}

long KeyChar(kit::TGet& self, int nKey, long nFlags)
{
    kit::TDialog* parent = self.dialog();

    if (const kit::KeyHandler* handler = kit::keyHandler(nKey); handler && (nFlags & kit::kExtendedKeyFlag)) {
        (*handler)(std::string(), 0, self);
        return 0;
    }

    if (self.lReadOnly()) {
        if (nKey == kit::VK_ESCAPE && parent)
            parent->end();
        return 0;
    }

    // Backspace has done its work at key-down.
    if (nKey == kit::VK_BACK)
        return 0;

    const auto& change = self.bChange();
    if (nKey == kit::VK_TAB && self.shiftHeld()) {
        if ((!change || change(nKey, nFlags, self)) && parent)
            parent->goPrevCtrl();
        return 0;
    }
    if (nKey == kit::VK_TAB || nKey == kit::VK_RETURN) {
        if ((!change || change(nKey, nFlags, self)) && parent)
            parent->goNextCtrl();
        if (nKey == kit::VK_RETURN)
            self.controlKeyChar(nKey, nFlags);
        return 0;
    }

    if (nKey >= 32 && nKey <= 255) {
        kit::EditBuffer& buffer = self.oGet();
        const auto [selStart, selEnd] = self.selection();

        if (self.cPicture().find('!') != std::string::npos)
            nKey = accentedCapital(nKey);

        if (selStart != selEnd) {
            self.deleteSelection();
            self.updateDisplay();
        }

        const char c = static_cast<char>(nKey);
        if (buffer.type() == kit::ValueType::Number && (c == '.' || c == ',')) {
            buffer.toDecimalPoint();
        } else {
            if (change && !change(nKey, nFlags, self))
                return 0;
            buffer.put(c, kit::insertMode());
        }
        if (buffer.rejected())
            kit::beep();
        self.updateDisplay();

        if (buffer.full()) {
            if (!kit::confirm() && parent) {
                parent->setLastKey(Qt::Key_Return);
                parent->goNextCtrl();
            } else {
                kit::beep();
            }
        }
        return 0;
    }

    return self.controlKeyChar(nKey, nFlags);
}

} // namespace ui
