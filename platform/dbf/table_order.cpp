#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/table_impl.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace dbf {

namespace {

std::string trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return std::string(s.substr(b, e - b));
}

// The key length an order on this field has.
std::size_t keyLengthOf(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Date:
        return cdx::kNumericKeyLength;
    case FieldType::Logical:
        return 1;
    case FieldType::Character:
    default:
        return std::min<std::size_t>(static_cast<std::size_t>(f.width), cdx::kMaxKeyLength);
    }
}

} // namespace

Status Table::createIndex(const std::string& path, std::string_view keyExpression, const IndexProgress& progress)
{
    return createIndex(path, {}, keyExpression, progress);
}

Status Table::createIndex(const std::string& rawPath, std::string_view tagName, std::string_view keyExpression,
                          const IndexProgress& progress)
{
    Impl& d = *m_impl;
    const std::string path = io::normalizePath(rawPath);
    const std::string expression = trim(keyExpression);
    const int keyField = d.field(expression);
    // The order being replaced keeps what it was told so far.
    Status st = d.flushOrder();
    if (!st.ok())
        return st;
    if (keyField < 0)
        return Status(Error::NoSuchField, path + ": key expression \"" + expression + "\" names no field of " + d.path);

    Order order;
    order.path = path;
    order.keyField = keyField;
    // An order created without a name is named after its file.
    const std::string name = trim(tagName).empty() ? io::baseName(path) : trim(tagName);
    order.tag.name = format::upper(name).substr(0, cdx::kTagNameLength);
    order.tag.keyExpression = expression;
    order.tag.keyLength = keyLengthOf(d.fields[static_cast<std::size_t>(keyField)]);
    order.tag.character = d.fields[static_cast<std::size_t>(keyField)].type == FieldType::Character;

    std::optional<Order> previous = std::move(d.order);
    d.order = std::move(order);
    bool stopped = false;
    std::vector<cdx::Entry> entries = d.buildEntries(&progress, stopped);
    if (stopped) {
        d.order = std::move(previous);
        return Status(Error::Stopped, path + ": the index build was stopped");
    }
    d.order->entries = std::move(entries);
    d.order->dirty = true;
    st = d.flushOrder();
    if (!st.ok()) {
        d.order = std::move(previous);
        return st;
    }
    return goTop();
}

Status Table::attachIndex(const std::string& path)
{
    return attachIndex(path, {});
}

Status Table::attachIndex(const std::string& rawPath, std::string_view keyExpression)
{
    Impl& d = *m_impl;
    const std::string path = io::normalizePath(rawPath);
    // The order being replaced keeps what it was told so far.
    Status st = d.flushOrder();
    if (!st.ok())
        return st;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return io::errnoStatus(path, "cannot open the index", errno);
    std::vector<std::uint8_t> bytes;
    st = io::readAll(fd, path, bytes);
    ::close(fd);
    if (!st.ok())
        return st;

    Order order;
    order.path = path;
    std::vector<cdx::Entry> stored;
    st = d.readOrder(bytes, order, stored);
    if (!st.ok()) {
        // Only the damage is mended: an order we read but cannot keep stays refused.
        const bool unreadable = st.code() == Error::Corrupt || st.code() == Error::NotATable;
        if (!unreadable || order.readable || trim(keyExpression).empty())
            return st;
        Status built = createIndex(path, {}, keyExpression, {});
        if (!built.ok())
            return built;
        d.order->rebuilt = true;
        return {};
    }

    std::optional<Order> previous = std::move(d.order);
    d.order = std::move(order);
    bool stopped = false;
    d.order->entries = d.buildEntries(nullptr, stopped);
    // A file that disagrees with its table in any key is not trusted: the
    // order is the table's own, and the file is written again.
    if (d.order->entries != stored) {
        d.order->rebuilt = true;
        d.order->dirty = true;
        st = d.flushOrder();
        if (!st.ok()) {
            d.order = std::move(previous);
            return st;
        }
    }
    return goTop();
}

Status Table::Impl::readOrder(std::span<const std::uint8_t> bytes, Order& order, std::vector<cdx::Entry>& stored) const
{
    const std::string& path = order.path;
    Status st = cdx::decodeTag(bytes, path, order.tag);
    if (!st.ok())
        return st;
    if (!order.tag.forExpression.empty()) {
        order.readable = true;
        return Status(Error::NotATable, path + ": the order has a condition, which this engine does not evaluate");
    }
    // Rewriting the file keeps one order: the others would be lost.
    if (order.tag.orders > 1) {
        order.readable = true;
        return Status(Error::NotATable, path + ": the index holds " + std::to_string(order.tag.orders)
                                            + " orders; this engine keeps files of one order");
    }
    if (order.tag.unique) {
        order.readable = true;
        return Status(Error::NotATable, path + ": the order is unique, which this engine does not maintain");
    }
    order.keyField = field(trim(order.tag.keyExpression));
    if (order.keyField < 0)
        return Status(Error::NotATable, path + ": key expression \"" + order.tag.keyExpression + "\" is not a field of " + this->path);
    const FieldDef& f = fields[static_cast<std::size_t>(order.keyField)];
    if (order.tag.keyLength != keyLengthOf(f))
        return Status(Error::Corrupt, path + ": key length " + std::to_string(order.tag.keyLength) + " does not fit field " + f.name);
    order.tag.character = f.type == FieldType::Character;
    order.descending = order.tag.descending;
    return cdx::decodeKeys(bytes, path, order.tag, stored, count);
}

bool Table::hasOrder() const { return m_impl->order.has_value(); }
bool Table::orderRebuilt() const { return m_impl->order && m_impl->order->rebuilt; }

void Table::setDescending(bool descending)
{
    if (m_impl->order)
        m_impl->order->descending = descending;
}

bool Table::descending() const { return m_impl->order && m_impl->order->descending; }

std::uint32_t Table::keyCount() const
{
    const Impl& d = *m_impl;
    std::uint32_t n = 0;
    for (std::uint32_t r = 1; r <= d.count; ++r) {
        if (!d.hidden(r))
            ++n;
    }
    return n;
}

std::uint32_t Table::keyNo() const
{
    const Impl& d = *m_impl;
    if (d.eof)
        return 0;
    std::uint32_t place = 1;
    if (!d.order) {
        for (std::uint32_t r = 1; r < d.recNo; ++r) {
            if (!d.hidden(r))
                ++place;
        }
        return place;
    }
    const auto& e = d.order->entries;
    const std::size_t p = d.orderPosition(d.recNo);
    if (d.order->descending) {
        for (std::size_t q = p + 1; q < e.size(); ++q) {
            if (!d.hidden(e[q].recNo))
                ++place;
        }
    } else {
        for (std::size_t q = 0; q < p; ++q) {
            if (!d.hidden(e[q].recNo))
                ++place;
        }
    }
    return place;
}

} // namespace dbf
