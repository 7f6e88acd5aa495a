#include "link/transmission.h"

#include "link/pause.h"
#include "link/serial/comm_port.h"
#include "link/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workspace.h"
#include "platform/kit/msg_box.h"
#include "platform/net/tcp_connection.h"
#include "platform/win/codepage.h"

#include <cmath>
#include <string_view>

namespace lnk {

namespace {

// The serial line never changes: no configuration field sets it.
constexpr long kBaudRate = 1200;
constexpr int kDataBits = 8;
constexpr int kNoParity = 0;
constexpr int kOneStopBit = 1;
constexpr long kBufferSize = 6000;

constexpr const char* kInformationTitle = "  Informação ";
constexpr const char* kAttentionTitle = "Atenção";

bool reportAsked(const std::optional<std::string>& flag)
{
    return flag.has_value() && *flag == "S";
}

struct Endpoint {
    std::string address;
    int port = 0;
};

Endpoint configuredEndpoint()
{
    Endpoint e;
    const dbf::Table* cfg = dbf::workspace().table("CFG");
    if (cfg == nullptr)
        return e;
    e.address = trimBlanks(cfg->text("endTCPIP"));
    // The field holds two digits; a value no port can have is taken as 0,
    // which the connection refuses.
    const double port = cfg->number("nPortaIP");
    if (std::isfinite(port) && port > 0 && port <= 65535)
        e.port = static_cast<int>(std::lround(port));
    return e;
}

} // namespace

std::string byteCountText(long count)
{
    std::string digits = std::to_string(count);
    if (digits.size() > 4)
        digits = "****";
    return std::string(4 - digits.size(), ' ') + digits + " bytes Transmitidos   ";
}

bool COMUNICAPAINEL(const std::string& CPORTA, const std::string& CMENSA, long CQTDE,
                    std::optional<std::string> CRETORNO)
{
    if (!serial::INIT_PORT(CPORTA, kBaudRate, kDataBits, kNoParity, kOneStopBit, kBufferSize)) {
        // The port name comes from the configuration table, in Windows-1252.
        // No title: the box carries the kit's default one.
        kit::MSGINFO("Erro na abertura da porta " + win::cp1252ToUtf8(CPORTA));
        return true;
    }

    // One driver write per character; a failed write does not stop the rest.
    for (std::size_t i = 0; i < CMENSA.size(); ++i)
        (void)serial::OUTCHR(std::string_view(CMENSA).substr(i, 1));

    if (reportAsked(CRETORNO))
        kit::MSGINFO(byteCountText(CQTDE), kInformationTitle);

    serial::UNINT_PORT(CPORTA);
    return true;
}

bool COMUNICAPAINELTCPIP(const std::string& XLINHA, std::optional<std::string> XRETORNO)
{
    const Endpoint endpoint = configuredEndpoint();
    net::startup();
    net::TcpConnection connection = net::TcpConnection::connectTo(endpoint.address, endpoint.port);

    if (connection.errorCode() != 0) {
        kit::MSGINFO("Erro na Conexão !!!  ", kAttentionTitle);
    } else if (connection.sendAll(XLINHA) <= 0) {
        kit::MSGINFO("Erro na transmissão de dados  ", kAttentionTitle);
    } else {
        blockingPause();
        if (reportAsked(XRETORNO))
            kit::MSGINFO(byteCountText(connection.byteCount()), kInformationTitle);
    }

    connection.close();
    return true;
}

} // namespace lnk
