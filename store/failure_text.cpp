/*
 * Turns an engine status into Portuguese text for the operator: a fixed sentence chosen by the
 * error code, then, when the status carries a message, that message in parentheses on a second
 * line. A status that is ok gives an empty string.
 */
#include "store/failure_text.h"

namespace store {

namespace {

const char* reason(dbf::Error code)
{
    switch (code) {
    case dbf::Error::None: return "";
    case dbf::Error::NotFound: return "O arquivo não foi encontrado.";
    case dbf::Error::InUse: return "O arquivo está em uso por outra cópia do sistema.";
    case dbf::Error::Permission: return "Sem permissão de acesso ao arquivo.";
    case dbf::Error::NotATable: return "O arquivo não é uma tabela do sistema.";
    case dbf::Error::Corrupt: return "O arquivo está danificado.";
    case dbf::Error::Io: return "Erro de leitura ou gravação no disco.";
    case dbf::Error::NoSuchField:
    case dbf::Error::NoSuchAlias:
    case dbf::Error::AliasInUse:
    case dbf::Error::BadArgument:
    // Leaving the switch instead of naming a default gives a value outside the enumerators the
    // same general sentence.
    case dbf::Error::Stopped: break;
    }
    return "Erro interno do sistema.";
}

} // namespace

std::string failureText(const dbf::Status& status)
{
    if (status.ok())
        return "";
    if (status.message().empty())
        return reason(status.code());
    return std::string(reason(status.code())) + "\r\n(" + status.message() + ")";
}

} // namespace store
