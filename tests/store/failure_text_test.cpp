/*
 * Provokes failures of the table engine and of the start-up check, then compares the sentence that
 * store::failureText gives for each with the expected Portuguese text. A table of cases pairs a
 * callback that causes the failure with its sentence, and one loop runs each callback in a freshly
 * prepared data directory. The loop also captures std::clog while the text is made, to see that
 * the engine's own message is logged there. The word sets from wordsOf then show that the message
 * does not leak into the operator's sentence.
 */
#include "store/failure_text.h"

#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "store/data_files.h"
#include "tests/store/data_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Lower-cased runs of letters, without duplicates. In the "C" locale the bytes of an accented
// UTF-8 letter are not alphabetic and end a word, so "gravação" gives "grava" and its lone "o" is
// dropped.
std::set<std::string> wordsOf(const std::string& text)
{
    std::set<std::string> words;
    std::string word;
    // The added space ends a word that reaches the end of the text; without it that last word
    // would never be inserted.
    for (const char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            if (word.size() > 1)
                words.insert(word);
            word.clear();
        }
    }
    return words;
}

// Real failures of the engine and of the start, each with the sentence the
// operator reads: it says what happened, in Portuguese, and carries none of
// the engine's English words.
TEST(FailureText, EachReasonHasItsOwnPortugueseSentence)
{
    struct Case {
        std::string_view name;
        // Called only inside the loop, once the fixtures are in place, so building the table
        // touches no file.
        std::function<dbf::Status()> fail;
        std::string text;
    };
    const auto openCfg = [] { return dbf::workspace().open("CFG", store::D00CFG); };
    // Captured by reference and alive for the whole test, so the loop closes its tables after each
    // case; otherwise the hold would last into the next one.
    dbf::Workspace other; // another running copy of the program
    const Case cases[] = {
        {"missing file",
         [&] {
             fs::remove(store::D00CFG);
             return openCfg();
         },
         "O arquivo n\u00E3o foi encontrado."},
        {"held by another copy",
         [&] {
             (void)other.open("HELD", store::D00CFG);
             return openCfg();
         },
         "O arquivo est\u00E1 em uso por outra c\u00F3pia do sistema."},
        {"damaged table",
         [&] {
             std::string bytes = storetest::readFile(store::D00CFG);
             // The header keeps the record length in bytes 10 and 11, low byte first: 1 + 0 * 256
             // = 1.
             bytes[10] = 1; // a record length shorter than its fields
             bytes[11] = 0;
             storetest::writeFile(store::D00CFG, bytes);
             return openCfg();
         },
         "O arquivo est\u00E1 danificado."},
        {"no table at all",
         [&] {
             storetest::writeFile(store::D00CFG, "just some text");
             return openCfg();
         },
         "O arquivo n\u00E3o \u00E9 uma tabela do sistema."},
        {"a symbolic link",
         [&] {
             // create_symlink fails on a name that exists, so the fixture goes first.
             fs::remove(store::D00CFG);
             fs::create_symlink("ENVIAR.DBC", store::D00CFG); // a real table beside it
             return openCfg();
         },
         "O arquivo \u00E9 um atalho (v\u00EDnculo simb\u00F3lico) para outro arquivo; o sistema "
         "n\u00E3o grava atrav\u00E9s dele."},
        {"a dangling symbolic link",
         [&] {
             fs::remove(store::D00CFG);
             // The target does not exist, yet the link sentence is expected here, not the one for
             // a missing file.
             fs::create_symlink("nowhere", store::D00CFG);
             return openCfg();
         },
         "O arquivo \u00E9 um atalho (v\u00EDnculo simb\u00F3lico) para outro arquivo; o sistema "
         "n\u00E3o grava atrav\u00E9s dele."},
        {"a file where a folder belongs",
         [&] {
             fs::remove_all("ARQUIVOS");
             storetest::writeFile("ARQUIVOS", "not a folder");
             const store::Result r = store::VERARQ();
             // With no failure reported this yields a default Status, which the loop's
             // ASSERT_FALSE rejects; otherwise the first failure stands for the whole result.
             return r.failures.empty() ? dbf::Status()
                                       : dbf::Status(r.failures[0].code, r.failures[0].reason);
         },
         "No lugar de uma pasta do caminho h\u00E1 um arquivo comum."},
        {"a file where a folder of the path belongs",
         [&] { return dbf::workspace().open("CFG", std::string(store::D00CFG) + "/ARQCFG.SYS"); },
         "No lugar de uma pasta do caminho h\u00E1 um arquivo comum."},
        {"a table to create that exists",
         [&] { return dbf::createTable(store::D00CFG, store::kCfgFields); },
         "J\u00E1 existe um arquivo com esse nome."},
        // A full disk cannot be had here: the system's own error number for it
        // goes through the one mapping every write uses.
        {"full disk", [] { return dbf::io::errnoStatus(store::D00CFG, "write failed", ENOSPC); },
         "O disco est\u00E1 cheio."},
        {"quota used up",
         [] { return dbf::io::errnoStatus(store::D00CFG, "write failed", EDQUOT); },
         "O disco est\u00E1 cheio."},
        {"disk error", [] { return dbf::io::errnoStatus(store::D00CFG, "write failed", EIO); },
         "Erro de leitura ou grava\u00E7\u00E3o no disco."},
        {"permission", [] { return dbf::io::errnoStatus(store::D00CFG, "cannot open", EACCES); },
         "Sem permiss\u00E3o de acesso ao arquivo."},
        {"a fault of the program, not of the file",
         [] { return dbf::workspace().close("NOTOPEN"); }, "Erro interno do sistema."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        storetest::WorkDir dir;
        dir.copyFixtures();
        const dbf::Status status = c.fail();
        ASSERT_FALSE(status.ok());
        // An empty message would satisfy the log search below and leave the word loop with nothing
        // to compare.
        ASSERT_FALSE(status.message().empty());
        std::ostringstream log;
        // The buffer belongs to this iteration, so std::clog must get its own back before anything
        // can leave the scope; an ASSERT placed between the swap and the restore could return too
        // early.
        std::streambuf* const saved = std::clog.rdbuf(log.rdbuf());
        const std::string text = store::failureText(status);
        std::clog.rdbuf(saved);
        EXPECT_EQ(text, c.text) << status.message();
        // The engine's account goes to the log, none of its words to the operator.
        EXPECT_NE(log.str().find(status.message()), std::string::npos);
        const std::set<std::string> portuguese = wordsOf(text);
        for (const std::string& word : wordsOf(status.message())) {
            // Parts of data file and folder names, not English words, so they are exempt.
            if (word != "arquivos" && word != "arqcfg" && word != "sys") {
                EXPECT_EQ(portuguese.count(word), 0u) << word;
            }
        }
        (void)other.closeAll();
    }
    EXPECT_EQ(store::failureText(dbf::Status()), "");
}

} // namespace
