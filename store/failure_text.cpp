/*
 * Turns an engine status into the one Portuguese sentence the operator reads. The code alone
 * selects the sentence, while the engine's message goes to std::clog and never into the return
 * value. The Failure overload rebuilds a Status from its code and reason, so both overloads share
 * one path.
 */
#include "store/failure_text.h"

#include "store/data_files.h"

#include <iostream>

namespace store {

namespace {

const char* reason(dbf::Error code)
{
    switch (code) {
    case dbf::Error::None: return "";
    case dbf::Error::NotFound: return "O arquivo não foi encontrado.";
    case dbf::Error::Exists: return "Já existe um arquivo com esse nome.";
    case dbf::Error::NotAFolder: return "No lugar de uma pasta do caminho há um arquivo comum.";
    case dbf::Error::Link:
        return "O arquivo é um atalho (vínculo simbólico) para outro arquivo; o sistema não grava "
               "através dele.";
    case dbf::Error::InUse: return "O arquivo está em uso por outra cópia do sistema.";
    case dbf::Error::Permission: return "Sem permissão de acesso ao arquivo.";
    case dbf::Error::NotATable: return "O arquivo não é uma tabela do sistema.";
    case dbf::Error::Corrupt: return "O arquivo está danificado.";
    case dbf::Error::DiskFull: return "O disco está cheio.";
    case dbf::Error::Io: return "Erro de leitura ou gravação no disco.";
    case dbf::Error::NoSuchField: return "A tabela não tem um campo que o sistema usa.";
    case dbf::Error::TooWide: return "Um número não cabe no seu campo da tabela.";
    case dbf::Error::Stopped: return "A criação do índice foi interrompida.";
    // Codes about aliases and arguments share the general sentence after the switch. With no
    // default label, a compiler that checks enum switches can report a newly added code.
    case dbf::Error::NoSuchAlias:
    case dbf::Error::AliasInUse:
    case dbf::Error::BadArgument: break;
    }
    return "Erro interno do sistema.";
}

} // namespace

std::string failureText(const dbf::Status& status)
{
    // Leaving here keeps a success out of the log.
    if (status.ok())
        return "";
    if (!status.message().empty())
        std::clog << "lumora: " << status.message() << '\n';
    return reason(status.code());
}

std::string failureText(const Failure& failure)
{
    // failure.file is not passed on; the log names the file through the reason text.
    return failureText(dbf::Status(failure.code, failure.reason));
}

} // namespace store
