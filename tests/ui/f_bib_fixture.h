#pragma once

#include "platform/dbf/workspace.h"
#include "tests/ui/lmr_fixture.h"
#include "ui/named_values.h"

#include <string>
#include <vector>

namespace fbibtest {

// A fresh working folder, no named values, and every table closed again at
// the end.
class SharedRoutines : public lmrtest::WorkingFolder {
protected:
    void SetUp() override
    {
        lmrtest::WorkingFolder::SetUp();
        ui::clearNamedValues();
    }

    void TearDown() override
    {
        (void)dbf::workspace().closeAll();
        ui::clearNamedValues();
        lmrtest::WorkingFolder::TearDown();
    }

    // Creates a table in the working folder and opens it under `alias`.
    static void openNewTable(const std::string& alias, const std::vector<dbf::FieldDef>& fields)
    {
        const std::string path = alias + ".DBF";
        ASSERT_TRUE(dbf::createTable(path, fields).ok());
        ASSERT_TRUE(dbf::workspace().open(alias, path).ok());
    }
};

} // namespace fbibtest
