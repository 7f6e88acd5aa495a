#include "platform/dbf/cdx_format.h"

#include <cstring>

namespace dbf::cdx {

std::string numericKey(double value)
{
    if (value == 0)
        value = 0.0; // -0 sorts as 0
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits >> 63)
        bits = ~bits;
    else
        bits ^= std::uint64_t{1} << 63;
    std::string key(kNumericKeyLength, '\0');
    for (std::size_t i = 0; i < kNumericKeyLength; ++i)
        key[i] = static_cast<char>(bits >> (8 * (kNumericKeyLength - 1 - i)));
    return key;
}

double numericFromKey(const std::string& key)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kNumericKeyLength && i < key.size(); ++i)
        bits = (bits << 8) | static_cast<std::uint8_t>(key[i]);
    if (bits >> 63)
        bits ^= std::uint64_t{1} << 63;
    else
        bits = ~bits;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Status decode(std::span<const std::uint8_t>, const std::string& name, Tag&, std::vector<Entry>&)
{
    return Status(Error::NotATable, name + ": index reading is not ready yet");
}

std::vector<std::uint8_t> encode(const Tag&, const std::vector<Entry>&)
{
    return {};
}

} // namespace dbf::cdx
