#include "store/failure_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The start-up box and the runs show these sentences: the operator reads the
// Portuguese reason, and the engine's words after it say which file.
TEST(FailureText, ReasonFirstThenTheEnginesWordsNamingTheFile)
{
    struct Case {
        std::string_view name;
        dbf::Status status;
        std::string text;
    };
    const Case cases[] = {
        {"no failure", dbf::Status(), ""},
        {"missing file", dbf::Status(dbf::Error::NotFound, "ARQUIVOS/ARQCFG.SYS: no such file"),
         "O arquivo n\u00E3o foi encontrado.\r\n(ARQUIVOS/ARQCFG.SYS: no such file)"},
        {"held by another copy", dbf::Status(dbf::Error::InUse, "ARQUIVOS/ENVIAR.DBC: locked"),
         "O arquivo est\u00E1 em uso por outra c\u00F3pia do sistema.\r\n(ARQUIVOS/ENVIAR.DBC: locked)"},
        {"no words from the engine", dbf::Status(dbf::Error::Corrupt, ""), "O arquivo est\u00E1 danificado."},
        {"a fault of the program, not of the file", dbf::Status(dbf::Error::NoSuchAlias, "CFG: not open"),
         "Erro interno do sistema.\r\n(CFG: not open)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(store::failureText(c.status), c.text);
    }
}

} // namespace
