#include "link/send_context.h"

#include "link/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <cmath>
#include <string_view>

namespace lnk {
namespace {

long wholeNumber(double value)
{
    // The field is two digits wide; anything else is not a number it holds.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return 0;
    return std::lround(value);
}

} // namespace

SendContext sendContextFromRecord(const dbf::Table& cfg)
{
    SendContext ctx;
    ctx.CPORTACOM = "COM" + cfg.text("portacom");
    ctx.CTAMBYTES = wholeNumber(cfg.number("tambytes"));
    ctx.CFINALCOD = cfg.text("finalcod");
    ctx.CVELOCIDR = trimBlanks(cfg.text("velocidR"));
    ctx.CVELOCIDM = trimBlanks(cfg.text("velocidM"));
    ctx.CVELOCIDL = trimBlanks(cfg.text("velocidL"));
    return ctx;
}

SendContext openSendContext(store::Result* opened)
{
    store::Result env = store::ABREENV();
    store::Result cfg = store::ABRECFG();
    if (opened != nullptr) {
        opened->failures = std::move(env.failures);
        opened->failures.insert(opened->failures.end(), cfg.failures.begin(), cfg.failures.end());
    }
    dbf::Table* table = dbf::workspace().table("CFG");
    if (table == nullptr) {
        SendContext empty;
        empty.CPORTACOM = "COM ";
        empty.CTAMBYTES = 0;
        empty.CFINALCOD = " ";
        empty.CVELOCIDR.clear();
        empty.CVELOCIDM.clear();
        empty.CVELOCIDL.clear();
        return empty;
    }
    // A table with no record 1 ends up past its end: the empty record again.
    (void)table->goTo(1);
    return sendContextFromRecord(*table);
}

} // namespace lnk
