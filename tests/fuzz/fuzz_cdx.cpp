// The index reader on arbitrary bytes: decode the order, then attach it to a
// line table and walk it both ways; what was accepted attaches again as it is.
#include "fuzz_support.h"

#include "platform/dbf/cdx_format.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <cstdlib>
#include <filesystem>
#include <span>
#include <vector>

namespace {

const std::string& tablePath()
{
    static const std::string path = [] {
        const std::string p = dbf::fuzz::workDir() + "/ARQ002.DBC";
        std::filesystem::copy_file(std::string(LUMORA_FIXTURES_DIR) + "/xbase/ARQUIVOS/ARQ002.DBC",
                                   p, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(p, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_write);
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    dbf::cdx::Tag tag;
    if (dbf::cdx::decodeTag(bytes, "input", tag).ok()) {
        std::vector<dbf::cdx::Entry> entries;
        tag.character = false;
        (void)dbf::cdx::decodeKeys(bytes, "input", tag, entries);
        tag.character = true;
        (void)dbf::cdx::decodeKeys(bytes, "input", tag, entries);
    }

    const std::string index = dbf::fuzz::workDir() + "/ARQ002.I01";
    dbf::fuzz::writeFile(index, data, size);
    dbf::Workspace ws;
    if (!ws.open("ARQ", tablePath()).ok())
        return 0;
    dbf::Table& t = *ws.table("ARQ");
    if (!t.attachIndex(index).ok()) {
        (void)ws.closeAll();
        return 0;
    }
    for (bool descending : {false, true}) {
        t.setDescending(descending);
        for ((void)t.goTop(); !t.eof(); (void)t.skip())
            (void)t.number("posicao");
    }
    // An order once accepted, or rebuilt and written, agrees with its table.
    if (!ws.closeAll().ok() || !ws.open("ARQ", tablePath()).ok())
        std::abort();
    // Attached on its stamp, its keys are read on the first move: still no rebuild.
    if (!ws.table("ARQ")->attachIndex(index).ok())
        std::abort();
    for ((void)ws.table("ARQ")->goTop(); !ws.table("ARQ")->eof(); (void)ws.table("ARQ")->skip())
        (void)ws.table("ARQ")->number("posicao");
    if (ws.table("ARQ")->orderRebuilt())
        std::abort();
    (void)ws.closeAll();
    return 0;
}
