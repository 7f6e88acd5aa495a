// The table reader on arbitrary bytes: open, walk both ways, read every
// field; then change, pack and append, and the result must open again.
#include "fuzz_support.h"

#include "platform/dbf/dbf_format.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dbf::format::Layout layout;
    (void)dbf::format::decodeLayout(std::span<const std::uint8_t>(data, size), "input", layout);

    const std::string path = dbf::fuzz::workDir() + "/T.DBF";
    dbf::fuzz::writeFile(path, data, size);
    dbf::Workspace ws;
    if (!ws.open("T", path).ok())
        return 0;
    dbf::Table& t = *ws.table("T");
    for (int dir : {1, -1}) {
        if (dir > 0)
            (void)t.goTop();
        else
            (void)t.goBottom();
        for (int n = 0; !t.eof() && !t.bof() && n < 50; ++n) {
            for (const dbf::FieldDef& f : t.fields()) {
                (void)t.text(f.name);
                (void)t.number(f.name);
                (void)t.logical(f.name);
                (void)t.date(f.name);
            }
            (void)t.skip(dir);
        }
    }
    // What the engine writes over a layout it accepted must open again.
    if (t.recCount() < 1000) {
        (void)t.goTop();
        (void)t.deleteRecord();
        (void)t.append();
        for (const dbf::FieldDef& f : t.fields()) {
            (void)t.putText(f.name, "x");
            (void)t.putNumber(f.name, -1.5);
            (void)t.putLogical(f.name, true);
            (void)t.putDate(f.name, dbf::Date{2024, 3, 15});
        }
        (void)t.pack();
        (void)t.append();
    }
    if (!ws.closeAll().ok() || !ws.open("T", path).ok())
        std::abort();
    (void)ws.closeAll();
    return 0;
}
