// A seeded random walk of appends, replaces, deletes, packs, commits and
// reopenings, checked after every step against a plain std::map model.
#include "dbf_test_util.h"

#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace dbf {
namespace {

// What one record should hold. A deleted line stays in the model, as its record stays in the
// table, until a pack drops it.
struct Line {
    int pos = 0;
    std::string text;
    bool deleted = false;
};

using Model = std::map<std::uint32_t, Line>; // by record number

// The visible records in index order: (position, record number).
std::vector<std::uint32_t> expectedOrder(const Model& m, bool descending)
{
    // Equal positions fall back to the record number. With records 1, 2 and 3 at positions 5, 3
    // and 5, ascending gives 2, 1, 3 and descending its exact reverse 3, 1, 2.
    std::vector<std::pair<int, std::uint32_t>> keys;
    for (const auto& [rec, line] : m) {
        if (!line.deleted)
            keys.emplace_back(line.pos, rec);
    }
    std::sort(keys.begin(), keys.end());
    if (descending)
        std::reverse(keys.begin(), keys.end());
    std::vector<std::uint32_t> out;
    for (const auto& k : keys)
        out.push_back(k.second);
    return out;
}

void check(Table& t, const Model& m)
{
    // Deleted records still count here, though the walks below must pass over them.
    ASSERT_EQ(t.recCount(), m.size());
    for (bool descending : {false, true}) {
        t.setDescending(descending);
        const std::vector<std::uint32_t> expected = expectedOrder(m, descending);
        ASSERT_EQ(test::walk(t), expected) << (descending ? "descending" : "ascending");
        std::vector<std::uint32_t> backwards;
        ASSERT_TRUE(t.goBottom().ok());
        // The size limit ends the loop if skip(-1) never reports the beginning. The break on bof
        // matters too: a skip back from the first line stays on it, so it would be pushed twice.
        while (!t.eof() && backwards.size() <= m.size()) {
            backwards.push_back(t.recNo());
            ASSERT_TRUE(t.skip(-1).ok());
            if (t.bof())
                break;
        }
        std::reverse(backwards.begin(), backwards.end());
        ASSERT_EQ(backwards, expected)
            << (descending ? "descending" : "ascending") << ", backwards";
    }
    // The loop above leaves the table descending, and the direction would otherwise carry into the
    // next steps.
    t.setDescending(false);
    for (const auto& [rec, line] : m) {
        ASSERT_TRUE(t.goTo(rec).ok());
        ASSERT_EQ(t.number("posicao"), line.pos) << "record " << rec;
        // The field comes back filled with blanks, so only the length of the model's text is
        // compared.
        ASSERT_EQ(t.text("texto").substr(0, line.text.size()), line.text) << "record " << rec;
        ASSERT_EQ(t.isDeleted(), line.deleted) << "record " << rec;
    }
}

TEST(Model, RandomWalkAgreesWithTheModel)
{
    // Fixed seeds make a failing walk repeatable with the same standard library, and the traces
    // name the seed and step.
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        test::TempDir dir;
        const std::string path = dir.file("ARQ001.DBC");
        const std::string index = dir.file("ARQ001.I01");
        ASSERT_TRUE(createTable(path, test::lineFields()).ok());
        Workspace ws;
        ASSERT_TRUE(ws.open("ARQ", path).ok());
        ASSERT_TRUE(ws.table("ARQ")->createIndex(index, "posicao").ok());
        Model model;
        for (int step = 0; step < 400; ++step) {
            // Fetched anew at each step, because a reopening step closes the table that an earlier
            // reference named.
            Table& t = *ws.table("ARQ");
            const int what = std::uniform_int_distribution<int>(0, 99)(rng);
            // Needs a model that is not empty, since a range of 1 to 0 is invalid. The first
            // branch below takes every step on an empty model.
            const auto anyRecord = [&] {
                return std::uniform_int_distribution<std::uint32_t>(
                    1, static_cast<std::uint32_t>(model.size()))(rng);
            };
            // Only 31 different positions, so repeated keys are common and the record number has
            // to settle their order.
            const int pos = std::uniform_int_distribution<int>(0, 30)(rng);
            const std::string text = "t" + std::to_string(step);
            bool reopened = false;
            if (what < 40 || model.empty()) {
                ASSERT_TRUE(t.append().ok());
                ASSERT_TRUE(t.putNumber("posicao", pos).ok());
                ASSERT_TRUE(t.putText("texto", text).ok());
                // Records run from 1 without gaps, and the size is read before operator[] inserts,
                // so the first append becomes record 1.
                model[static_cast<std::uint32_t>(model.size() + 1)] = {pos, text, false};
            } else if (what < 70) {
                const std::uint32_t r = anyRecord();
                ASSERT_TRUE(t.goTo(r).ok());
                ASSERT_TRUE(t.putNumber("posicao", pos).ok());
                ASSERT_TRUE(t.putText("texto", text).ok());
                // The record may be a deleted one: its values change but it stays deleted.
                model[r].pos = pos;
                model[r].text = text;
            } else if (what < 85) {
                const std::uint32_t r = anyRecord();
                ASSERT_TRUE(t.goTo(r).ok());
                ASSERT_TRUE(t.deleteRecord().ok());
                model[r].deleted = true;
            } else if (what < 90) {
                ASSERT_TRUE(t.pack().ok());
                // Survivors keep their relative order and are renumbered from 1: with record 2 of
                // three deleted, old record 3 becomes 2.
                Model packed;
                for (const auto& [rec, line] : model) {
                    if (!line.deleted)
                        packed[static_cast<std::uint32_t>(packed.size() + 1)] = line;
                }
                model = packed;
            } else if (what < 95) {
                ASSERT_TRUE(t.commit().ok());
            } else {
                // No commit comes first, so closing itself has to write whatever is pending in the
                // table and its index.
                ASSERT_TRUE(ws.closeAll().ok());
                ASSERT_TRUE(ws.open("ARQ", path).ok());
                ASSERT_TRUE(ws.table("ARQ")->attachIndex(index).ok());
                reopened = true;
            }
            // Not after every step: changes pile up between two walks, as
            // several appends do before the order is next needed.
            if (!reopened && std::uniform_int_distribution<int>(0, 3)(rng) != 0)
                continue;
            SCOPED_TRACE(step);
            check(*ws.table("ARQ"), model);
            // A failed ASSERT inside check only returns from check, so the walk has to be stopped
            // here.
            if (HasFatalFailure())
                return;
            // Reopened, the files agreed: every key was read and none rebuilt.
            if (reopened) {
                ASSERT_FALSE(ws.table("ARQ")->orderRebuilt());
            }
        }
    }
}

} // namespace
} // namespace dbf
