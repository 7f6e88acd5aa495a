#include "dbf_test_util.h"

#include "platform/dbf/table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dbf::test {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "lumora-dbf-XXXXXX").string();
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::vector<std::uint32_t> walk(Table& t)
{
    std::vector<std::uint32_t> recs;
    EXPECT_TRUE(t.goTop().ok());
    while (!t.eof() && recs.size() <= t.recCount()) {
        recs.push_back(t.recNo());
        EXPECT_TRUE(t.skip().ok());
    }
    return recs;
}

std::vector<FieldDef> lineFields()
{
    return {
        {"posicao", FieldType::Numeric, 3, 0},
        {"comando", FieldType::Character, 14, 0},
        {"efeito", FieldType::Character, 1, 0},
        {"tempo", FieldType::Numeric, 1, 0},
        {"texto", FieldType::Character, 256, 0},
    };
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file, a fixture above all, must fail the test that needs it
    // with its name, not hand it an empty buffer to index into.
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string fixture(const std::string& name)
{
    return std::string(LUMORA_FIXTURES_DIR) + "/xbase/ARQUIVOS/" + name;
}

void copyFixtures(const std::filesystem::path& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(std::string(LUMORA_FIXTURES_DIR) + "/xbase/ARQUIVOS")) {
        const auto target = dir / entry.path().filename();
        std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

} // namespace dbf::test
