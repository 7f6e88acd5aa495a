#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/table_impl.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
    case FieldType::Date: return cdx::kNumericKeyLength;
    case FieldType::Logical: return 1;
    case FieldType::Character:
    default: return std::min<std::size_t>(static_cast<std::size_t>(f.width), cdx::kMaxKeyLength);
    }
}

} // namespace

Status Table::createIndex(const std::string& path, std::string_view keyExpression,
                          const IndexProgress& progress)
{
    return createIndex(path, {}, keyExpression, progress);
}

Status Table::createIndex(const std::string& rawPath, std::string_view tagName,
                          std::string_view keyExpression, const IndexProgress& progress)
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
        return Status(Error::NoSuchField,
                      path + ": key expression \"" + expression + "\" names no field of " + d.path);

    io::removeLeftovers(path);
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
    d.order->loaded = true;
    st = d.writeOrderFile();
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

namespace {

// Everything a stamp says but the tree's checksum, which only the pages can confirm.
bool sameTable(const cdx::Stamp& a, const cdx::Stamp& b)
{
    return a.tableSize == b.tableSize && a.tableSeconds == b.tableSeconds &&
           a.tableNanoseconds == b.tableNanoseconds && a.recordCount == b.recordCount;
}

// The size of the part of an index file that holds its headers, as this
// engine writes it: file header, directory, the order's header.
constexpr std::size_t kHeadBytes = 0xA00;

} // namespace

Status Table::attachIndex(const std::string& rawPath, std::string_view keyExpression)
{
    Impl& d = *m_impl;
    const std::string path = io::normalizePath(rawPath);
    // The order being replaced keeps what it was told so far.
    Status st = d.flushOrder();
    if (!st.ok())
        return st;
    int fd = -1;
    st = io::openFile(path, O_RDWR, fd);
    if (st.code() == Error::Permission) // read; a later write reports the refusal
        st = io::openFile(path, O_RDONLY, fd);
    if (!st.ok())
        return st;
    // The table is held exclusively, and with it the right to write its index.
    io::removeLeftovers(path);
    Order order;
    order.path = path;
    order.fd.reset(fd);

    // The headers first: with a stamp that still describes the table, the
    // keys wait for the first move.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return io::errnoStatus(path, "cannot read the file size", errno);
    if (S_ISDIR(info.st_mode))
        return Status(Error::NotATable, path + ": is a directory");
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    std::vector<std::uint8_t> bytes(std::min(size, kHeadBytes));
    st = io::readAt(fd, path, 0, bytes.data(), bytes.size());
    if (!st.ok())
        return st;
    cdx::Stamp stored, now;
    bool whole = bytes.size() == size;
    st = d.readOrderHeader(bytes, order);
    if (!st.ok() && !order.readable && !whole) {
        // Headers elsewhere than this engine puts them: read them all.
        bytes.resize(size);
        st = io::readAt(fd, path, 0, bytes.data(), bytes.size());
        whole = true;
        if (st.ok())
            st = d.readOrderHeader(bytes, order);
    }
    std::vector<cdx::Entry> keys;
    const bool ours = st.ok() && cdx::readStamp(bytes.data() + order.tag.header, stored);
    if (ours && d.stampable(now) && sameTable(stored, now)) {
        order.stamp = stored;
        order.stamped = true;
    } else if (st.ok()) {
        if (!whole) {
            bytes.resize(size);
            st = io::readAt(fd, path, 0, bytes.data(), bytes.size());
        }
        if (st.ok())
            st = cdx::decodeKeys(bytes, path, order.tag, keys, d.count, &order.stamp.treeChecksum);
    }
    if (!st.ok()) {
        // Only the damage is mended: an order we read but cannot keep stays refused.
        const bool unreadable = st.code() == Error::Corrupt || st.code() == Error::NotATable;
        if (!unreadable || order.readable || trim(keyExpression).empty())
            return st;
        order.fd.reset();
        Status built = createIndex(path, {}, keyExpression, {});
        if (!built.ok())
            return built;
        d.order->rebuilt = true;
        return {};
    }

    std::optional<Order> previous = std::move(d.order);
    d.order = std::move(order);
    d.topPending = true;
    if (d.order->stamped)
        return {};
    d.order->image = std::move(bytes);
    // No stamp, or one that no longer describes the table: every key is
    // compared with the table's own.
    bool stopped = false;
    d.order->entries = d.buildEntries(nullptr, stopped);
    d.order->loaded = true;
    if (d.order->entries != keys) {
        // A file that disagrees with its table in any key is not trusted:
        // the order is the table's own, and the file is written again.
        d.order->rebuilt = true;
        st = d.writeOrderFile();
        if (!st.ok()) {
            d.order = std::move(previous);
            return st;
        }
    } else if (ours && d.stampable(now)) {
        // Our own file, whose stamp the table outran (a copy, a change that
        // kept every key): the stamp catches up, so that the next attach
        // needs no comparison. Losing it costs a comparison, nothing more.
        std::uint8_t area[cdx::kHdrStamp + cdx::kStampSize] = {};
        now.treeChecksum = d.order->stamp.treeChecksum;
        cdx::writeStamp(area, &now);
        (void)d.writeStampBytes(*d.order, area);
    }
    return {};
}

Status Table::Impl::readOrderHeader(std::span<const std::uint8_t> bytes, Order& order) const
{
    const std::string& path = order.path;
    Status st = cdx::decodeTag(bytes, path, order.tag);
    if (!st.ok())
        return st;
    if (!order.tag.forExpression.empty()) {
        order.readable = true;
        return Status(Error::NotATable,
                      path + ": the order has a condition, which this engine does not evaluate");
    }
    // Rewriting the file keeps one order: the others would be lost.
    if (order.tag.orders > 1) {
        order.readable = true;
        return Status(Error::NotATable, path + ": the index holds " +
                                            std::to_string(order.tag.orders) +
                                            " orders; this engine keeps files of one order");
    }
    if (order.tag.unique) {
        order.readable = true;
        return Status(Error::NotATable,
                      path + ": the order is unique, which this engine does not maintain");
    }
    order.keyField = field(trim(order.tag.keyExpression));
    if (order.keyField < 0)
        return Status(Error::NotATable, path + ": key expression \"" + order.tag.keyExpression +
                                            "\" is not a field of " + this->path);
    const FieldDef& f = fields[static_cast<std::size_t>(order.keyField)];
    if (order.tag.keyLength != keyLengthOf(f))
        return Status(Error::Corrupt, path + ": key length " + std::to_string(order.tag.keyLength) +
                                          " does not fit field " + f.name);
    order.tag.character = f.type == FieldType::Character;
    order.descending = order.tag.descending;
    return {};
}

// The keys of an order attached on its stamp's word, read whole on the first
// move and taken when the tree still gives the stamp's checksum and holds
// each record once, in key order, under its record's own key. The last
// check costs a pass over the records, not the sort of a rebuild, and keeps
// a stamp that lies (a lost time after a power cut, a program that sets
// times back) from ever showing a wrong order. Anything amiss, and the
// order is the table's own.
void Table::Impl::needOrder()
{
    if (!order)
        return;
    if (order->loaded) {
        addPendingKeys();
        return;
    }
    Order& o = *order;
    std::vector<cdx::Entry> keys;
    std::uint64_t checksum = 0;
    bool sound = false;
    struct stat info {};
    if (::fstat(o.fd.get(), &info) == 0) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
        if (io::readAt(o.fd.get(), o.path, 0, bytes.data(), bytes.size()).ok() &&
            cdx::decodeKeys(bytes, o.path, o.tag, keys, count, &checksum).ok())
            sound = checksum == o.stamp.treeChecksum && keys.size() == count;
        if (sound)
            o.image = std::move(bytes);
    }
    if (sound) {
        std::vector<bool> seen(count + 1, false);
        for (std::size_t i = 0; i < keys.size() && sound; ++i) {
            const std::uint32_t r = keys[i].recNo;
            sound = r >= 1 && r <= count && !seen[r] && (i == 0 || keys[i - 1] < keys[i]) &&
                    keys[i].key == keyOf(r);
            if (sound)
                seen[r] = true;
        }
    }
    if (!sound) {
        rebuildOrder();
        return;
    }
    o.entries = std::move(keys);
    o.loaded = true;
}

// The keys of the records appended since the order was last needed, sorted
// among themselves and merged in: at the end, as appends mostly go, without
// moving a key already there.
void Table::Impl::addPendingKeys()
{
    Order& o = *order;
    if (o.pendingFrom == 0)
        return;
    std::vector<cdx::Entry>& v = o.entries;
    const std::size_t before = v.size();
    for (std::uint32_t n = o.pendingFrom; n <= count; ++n)
        v.push_back({keyOf(n), n});
    o.pendingFrom = 0;
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>(before);
    std::sort(middle, v.end());
    if (before > 0 && middle != v.end() && *middle < *(middle - 1))
        std::inplace_merge(v.begin(), middle, v.end());
    o.dirty = true;
}

void Table::Impl::reindex()
{
    bool stopped = false;
    order->entries = buildEntries(nullptr, stopped);
    order->loaded = true;
    order->dirty = true;
    order->pendingFrom = 0;
    positionHint = 0;
}

void Table::Impl::rebuildOrder()
{
    reindex();
    order->rebuilt = true;
}

bool Table::hasOrder() const
{
    return m_impl->order.has_value();
}
bool Table::orderRebuilt() const
{
    return m_impl->order && m_impl->order->rebuilt;
}

void Table::setDescending(bool descending)
{
    m_impl->settle();
    if (m_impl->order)
        m_impl->order->descending = descending;
}

bool Table::descending() const
{
    return m_impl->order && m_impl->order->descending;
}

std::uint32_t Table::keyCount() const
{
    const Impl& d = *m_impl;
    std::uint32_t n = 0;
    // Counts over the records rather than the entries, so the result is the same with or without
    // an order. Each call walks the whole table: 5 records with 2 hidden give 3.
    for (std::uint32_t r = 1; r <= d.count; ++r) {
        if (!d.hidden(r))
            ++n;
    }
    return n;
}

std::uint32_t Table::keyNo() const
{
    m_impl->settle();
    Impl& d = *m_impl;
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
