#include "ui/tget.h"

#include "platform/kit/get.h"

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
    // A handler registered for the key gets it as typed, capital or not.
    if (const kit::KeyHandler* handler = kit::keyHandler(nKey);
        handler && (nFlags & kit::kExtendedKeyFlag)) {
        (*handler)(std::string(), 0, self);
        return 0;
    }
    // Turned into the capital before the kit's handling deletes the
    // selection, runs the change handler and fills the edit buffer, so that
    // all of them see the capital.
    if (nKey >= 32 && nKey <= 255 && self.cPicture().find('!') != std::string::npos)
        nKey = accentedCapital(nKey);
    return self.kit::TGet::KeyChar(nKey, nFlags);
}

} // namespace ui
