#include "platform/dbf/table.h"

#include "platform/dbf/file_io.h"
#include "platform/dbf/table_impl.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

using format::kDeletedFlag;
using format::kLiveFlag;

void FileHandle::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

void Table::Impl::readBlock(std::uint32_t block) const
{
    reserve(count);
    const std::uint32_t first = block * kBlockRecords + 1;
    const std::uint32_t last = std::min(diskCount, first + kBlockRecords - 1);
    const std::size_t length = static_cast<std::size_t>(last - first + 1) * layout.recordLength;
    std::uint8_t* at = records.get() + static_cast<std::size_t>(first - 1) * layout.recordLength;
    Status st = io::readAt(
        fd, path, layout.headerLength + static_cast<std::uint64_t>(first - 1) * layout.recordLength,
        at, length);
    if (!st.ok()) {
        // Blank records stand in; nothing is written while the failure stands.
        std::fill(at, at + length, std::uint8_t{' '});
        if (readFailure.ok())
            readFailure = st;
    }
    blockRead[block] = true;
}

void Table::Impl::reserve(std::uint32_t wanted) const
{
    if (records && wanted <= capacity)
        return;
    const std::uint64_t doubled = std::max<std::uint64_t>(std::uint64_t{capacity} * 2, 16);
    const std::uint32_t fresh = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(wanted, doubled), 0xFFFFFFFFu));
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(fresh) *
                                                                layout.recordLength);
    if (records)
        std::memcpy(grown.get(), records.get(),
                    static_cast<std::size_t>(count) * layout.recordLength);
    records = std::move(grown);
    capacity = fresh;
}

void Table::Impl::settle()
{
    if (!topPending)
        return;
    topPending = false;
    const std::uint32_t first = firstVisible();
    if (first == 0) {
        setEof();
        bof = true;
        return;
    }
    recNo = first;
    eof = bof = false;
}

// Record n must exist, as numbers start at 1 and 0 in changedFirst means that nothing is waiting.
// The flags grow here on demand, so append needs no step of its own for them.
void Table::Impl::markChanged(std::uint32_t n)
{
    if (changed.size() < count)
        changed.resize(count, false);
    changed[n - 1] = true;
    changedFirst = changedFirst == 0 ? n : std::min(changedFirst, n);
    changedLast = std::max(changedLast, n);
    headerDirty = true;
}

Status Table::Impl::writeChanged()
{
    if (changedFirst == 0)
        return {};
    std::uint32_t n = changedFirst;
    while (n <= changedLast) {
        if (!changed[n - 1]) {
            ++n;
            continue;
        }
        std::uint32_t end = n;
        while (end < changedLast && changed[end])
            ++end;
        const std::uint64_t offset =
            layout.headerLength + static_cast<std::uint64_t>(n - 1) * layout.recordLength;
        const std::size_t length = static_cast<std::size_t>(end - n + 1) * layout.recordLength;
        Status st = io::writeAt(fd, path, offset, record(n), length);
        if (!st.ok())
            return st;
        fileSize = std::max<std::uint64_t>(fileSize, offset + length);
        tableWritten = true;
        for (std::uint32_t k = n; k <= end; ++k)
            changed[k - 1] = false;
        changedFirst = end + 1 <= changedLast ? end + 1 : 0;
        n = end + 1;
        dataDirty = true;
    }
    changedFirst = changedLast = 0;
    return {};
}

// The end-of-file byte goes first and the header last: a crash between them
// leaves a header that miscounts, and the next open takes the whole records.
Status Table::Impl::writeHeader()
{
    const std::uint64_t end =
        layout.headerLength + static_cast<std::uint64_t>(count) * layout.recordLength;
    Status st;
    if (fileSize != end + 1 || endDirty) {
        const std::uint8_t eofByte = format::kEndOfFile;
        st = io::writeAt(fd, path, end, &eofByte, 1);
        if (st.ok() && fileSize > end + 1)
            st = io::truncate(fd, path, end + 1);
        if (!st.ok())
            return st;
        fileSize = end + 1;
        endDirty = false;
    }
    std::vector<std::uint8_t> header = layout.header;
    format::stampHeader(header, count);
    st = io::writeAt(fd, path, 0, header.data(), format::kHeaderSize);
    if (!st.ok())
        return st;
    layout.header = std::move(header);
    headerDirty = false;
    dataDirty = true;
    tableWritten = true;
    return {};
}

Status Table::Impl::writeTable()
{
    if (!readFailure.ok())
        return readFailure;
    Status st = writeChanged();
    if (st.ok() && headerDirty)
        st = writeHeader();
    if (st.ok() && dataDirty) {
        st = io::sync(fd, path);
        if (st.ok())
            dataDirty = false;
    }
    return st;
}

Status Table::Impl::stampNow(cdx::Stamp& stamp) const
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return io::errnoStatus(path, "cannot read the file's state", errno);
    stamp.tableSize = static_cast<std::uint64_t>(info.st_size);
    stamp.tableSeconds = info.st_mtim.tv_sec;
    stamp.tableNanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
    stamp.recordCount = count;
    return {};
}

// The stamp may only say what the disk holds: the table written and synced.
bool Table::Impl::stampable(cdx::Stamp& stamp) const
{
    return changedFirst == 0 && !headerDirty && !dataDirty && readFailure.ok() &&
           stampNow(stamp).ok();
}

// The keys, when they changed, go into the file in place: the pages of the
// new tree that differ from the file's, then the file cut to its length.
// Where only the table moved on, its new stamp alone. A crash halfway leaves
// pages and stamp that disagree, which the next attach or first move finds
// (stamp, checksum) and mends from the table, the order being derived from it.
Status Table::Impl::flushOrder()
{
    if (!order)
        return {};
    Order& o = *order;
    if (!o.dirty && !tableWritten && !o.unsynced)
        return {};
    if (o.loaded)
        addPendingKeys(); // an order never read needs only its stamp
    cdx::Stamp stamp;
    const bool canStamp = stampable(stamp);
    Status st;
    if (o.dirty) {
        std::vector<std::uint8_t> bytes = cdx::encode(o.tag, o.entries, &stamp);
        if (!canStamp)
            cdx::writeStamp(bytes.data() + cdx::kEncodedTagHeader, nullptr);
        st = writePages(o, bytes);
        struct stat info {};
        if (st.ok() && ::fstat(o.fd.get(), &info) == 0 &&
            static_cast<std::uint64_t>(info.st_size) > bytes.size())
            st = io::truncate(o.fd.get(), o.path, bytes.size());
        if (!st.ok()) {
            o.image.clear();
            return st;
        }
        o.tag.header = cdx::kEncodedTagHeader;
        o.tag.root = format::readLe32(bytes.data() + cdx::kEncodedTagHeader + cdx::kHdrRoot);
        o.image = std::move(bytes);
        o.stamp.treeChecksum = stamp.treeChecksum;
        o.dirty = false;
    } else if (tableWritten) {
        std::uint8_t area[cdx::kHdrStamp + cdx::kStampSize] = {};
        stamp.treeChecksum = o.stamp.treeChecksum;
        cdx::writeStamp(area, canStamp ? &stamp : nullptr);
        st = writeStampBytes(o, area);
        if (!st.ok())
            return st;
    }
    tableWritten = false;
    o.unsynced = true;
    st = io::sync(o.fd.get(), o.path);
    if (!st.ok())
        return st;
    o.unsynced = false;
    return {};
}

// Writes the pages of `bytes` that differ from the file's known image, in
// runs of neighbours; the whole file when the image is not known. An append
// at the end of the order changes a leaf and its parents, not the tree.
Status Table::Impl::writePages(const Order& o, const std::vector<std::uint8_t>& bytes)
{
    if (o.image.empty())
        return io::writeAt(o.fd.get(), o.path, 0, bytes.data(), bytes.size());
    const std::size_t pages = bytes.size() / cdx::kPageSize;
    const auto differs = [&](std::size_t page) {
        const std::size_t at = page * cdx::kPageSize;
        return at + cdx::kPageSize > o.image.size() ||
               std::memcmp(bytes.data() + at, o.image.data() + at, cdx::kPageSize) != 0;
    };
    for (std::size_t page = 0; page < pages;) {
        if (!differs(page)) {
            ++page;
            continue;
        }
        std::size_t end = page + 1;
        while (end < pages && differs(end))
            ++end;
        Status st =
            io::writeAt(o.fd.get(), o.path, page * cdx::kPageSize,
                        bytes.data() + page * cdx::kPageSize, (end - page) * cdx::kPageSize);
        if (!st.ok())
            return st;
        page = end;
    }
    return {};
}

// The stamp's bytes (at kHdrStamp in `area`) into the order's header, and
// into the file's known image.
Status Table::Impl::writeStampBytes(Order& o, const std::uint8_t* area)
{
    const std::size_t at = o.tag.header + cdx::kHdrStamp;
    Status st = io::writeAt(o.fd.get(), o.path, at, area + cdx::kHdrStamp, cdx::kStampSize);
    if (!st.ok()) {
        o.image.clear();
        return st;
    }
    if (o.image.size() >= at + cdx::kStampSize)
        std::memcpy(o.image.data() + at, area + cdx::kHdrStamp, cdx::kStampSize);
    return {};
}

// A new order, or one rebuilt on attach, replaces its file whole.
Status Table::Impl::writeOrderFile()
{
    Order& o = *order;
    cdx::Stamp stamp;
    const bool canStamp = stampable(stamp);
    std::vector<std::uint8_t> bytes = cdx::encode(o.tag, o.entries, &stamp);
    if (!canStamp)
        cdx::writeStamp(bytes.data() + cdx::kEncodedTagHeader, nullptr);
    // Should the new name be lost to a power cut, the old file left behind
    // disagrees with the table and is rebuilt on the next attach, so the
    // directory needs no sync here.
    // The new file itself is kept open: opened again by its name, it could
    // be a link planted in the meantime.
    int fd = -1;
    Status st = io::replaceFile(o.path, bytes, &fd, false);
    if (!st.ok())
        return st;
    o.fd.reset(fd);
    o.tag.header = cdx::kEncodedTagHeader;
    o.tag.root = format::readLe32(bytes.data() + cdx::kEncodedTagHeader + cdx::kHdrRoot);
    o.stamp.treeChecksum = stamp.treeChecksum;
    o.image = std::move(bytes);
    o.dirty = false;
    o.unsynced = false;
    tableWritten = false;
    return {};
}

Status Table::Impl::commitAll()
{
    Status st = writeTable();
    if (!st.ok())
        return st;
    return flushOrder();
}

Status Table::Impl::close()
{
    Status st = writeTable();
    Status orderSt = flushOrder();
    if (st.ok())
        st = orderSt;
    order.reset();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    return st;
}

std::string Table::Impl::keyOf(std::uint32_t n) const
{
    const format::Field& f = layout.fields[static_cast<std::size_t>(order->keyField)];
    const std::uint8_t* rec = n >= 1 && n <= count ? record(n) : blank.data();
    const std::string_view text(reinterpret_cast<const char*>(rec + f.offset),
                                static_cast<std::size_t>(f.def.width));
    switch (f.def.type) {
    case FieldType::Numeric: return cdx::numericKey(format::parseNumber(text));
    case FieldType::Date:
        return cdx::numericKey(static_cast<double>(format::julianDay(format::parseDate(text))));
    case FieldType::Logical: return format::parseLogical(text[0]) ? "T" : "F";
    case FieldType::Character:
    default: {
        std::string key(text.substr(0, order->tag.keyLength));
        key.resize(order->tag.keyLength, ' ');
        return key;
    }
    }
}

std::vector<cdx::Entry> Table::Impl::buildEntries(const IndexProgress* progress,
                                                  bool& stopped) const
{
    stopped = false;
    std::vector<cdx::Entry> entries;
    entries.reserve(count);
    for (std::uint32_t n = 1; n <= count; ++n) {
        if (progress && *progress && !(*progress)(n)) {
            stopped = true;
            return {};
        }
        entries.push_back({keyOf(n), n});
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::size_t Table::Impl::orderPosition(std::uint32_t n)
{
    needOrder();
    // Each record has one key, so a hint that holds the record is its place.
    const auto& entries = order->entries;
    if (positionHint < entries.size() && entries[positionHint].recNo == n)
        return positionHint;
    const cdx::Entry probe{keyOf(n), n};
    positionHint = static_cast<std::size_t>(
        std::lower_bound(entries.begin(), entries.end(), probe) - entries.begin());
    return positionHint;
}

// Moves the entry over the few places it usually travels instead of erasing
// and inserting, which would shift the whole order twice.
void Table::Impl::orderMove(std::uint32_t n, const std::string& oldKey)
{
    auto& v = order->entries;
    const auto old = std::lower_bound(v.begin(), v.end(), cdx::Entry{oldKey, n});
    if (old == v.end() || old->recNo != n || old->key != oldKey) {
        reindex(); // not there: cannot happen while the order follows every change
        return;
    }
    cdx::Entry moved{keyOf(n), n};
    const std::size_t i = static_cast<std::size_t>(old - v.begin());
    const std::size_t j =
        static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), moved) - v.begin());
    if (j > i) {
        std::rotate(v.begin() + static_cast<std::ptrdiff_t>(i),
                    v.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    v.begin() + static_cast<std::ptrdiff_t>(j));
        positionHint = j - 1;
    } else {
        std::rotate(v.begin() + static_cast<std::ptrdiff_t>(j),
                    v.begin() + static_cast<std::ptrdiff_t>(i),
                    v.begin() + static_cast<std::ptrdiff_t>(i + 1));
        positionHint = j;
    }
    v[positionHint] = std::move(moved);
    order->dirty = true;
}

// Leaves bof alone, so each caller has to settle that flag itself.
void Table::Impl::setEof()
{
    recNo = count + 1;
    eof = true;
}

std::uint32_t Table::Impl::firstVisible()
{
    if (!order) {
        for (std::uint32_t n = 1; n <= count; ++n) {
            if (!hidden(n))
                return n;
        }
        return 0;
    }
    needOrder();
    const auto& e = order->entries;
    const std::int64_t size = static_cast<std::int64_t>(e.size());
    const int dir = order->descending ? -1 : 1;
    for (std::int64_t q = dir > 0 ? 0 : size - 1; q >= 0 && q < size; q += dir) {
        if (!hidden(e[static_cast<std::size_t>(q)].recNo)) {
            positionHint = static_cast<std::size_t>(q);
            return e[positionHint].recNo;
        }
    }
    return 0;
}

// Backwards past the first visible record: stay on it, bof set.
void Table::Impl::stopAtFirst()
{
    const std::uint32_t first = firstVisible();
    if (first == 0) {
        setEof();
    } else {
        recNo = first;
        eof = false;
    }
    bof = true;
}

// Moves `steps` visible records from the current one (negative: backwards).
// Backwards from eof starts at the far end.
Status Table::Impl::moveRecordOrder(long steps)
{
    // Steps must not be 0: the loop would not run and last would still be -1 when it is stored as
    // the record number. skip() returns early for that case.
    const int dir = steps > 0 ? 1 : -1;
    long remaining = steps > 0 ? steps : -steps;
    if (eof && dir > 0) {
        bof = false;
        return {};
    }
    // Eof counts as place count + 1, so the first step back lands on the last record.
    std::int64_t r = eof ? static_cast<std::int64_t>(count) + 1 : recNo;
    std::int64_t last = -1;
    while (remaining > 0) {
        r += dir;
        if (r < 1 || r > count)
            break;
        // A hidden record uses up no step. From record 2 of 5 with 3 hidden, two steps forward end
        // on 5.
        if (hidden(static_cast<std::uint32_t>(r)))
            continue;
        last = r;
        --remaining;
    }
    if (remaining == 0) {
        recNo = static_cast<std::uint32_t>(last);
        eof = bof = false;
        return {};
    }
    // Running out of records forwards ends at eof, even if some of the steps were made.
    if (dir > 0) {
        setEof();
        bof = false;
        return {};
    }
    stopAtFirst();
    return {};
}

Status Table::Impl::moveIndexOrder(long steps)
{
    needOrder();
    const auto& entries = order->entries;
    const std::int64_t size = static_cast<std::int64_t>(entries.size());
    // Physical direction through the ascending entries.
    const int logical = steps > 0 ? 1 : -1;
    const int dir = order->descending ? -logical : logical;
    long remaining = steps > 0 ? steps : -steps;
    std::int64_t p;
    if (eof)
        p = dir > 0 ? -1 : size;
    else
        p = static_cast<std::int64_t>(orderPosition(recNo));
    if (eof && logical > 0) {
        bof = false;
        return {};
    }
    std::int64_t last = -1;
    while (remaining > 0) {
        p += dir;
        if (p < 0 || p >= size)
            break;
        if (hidden(entries[static_cast<std::size_t>(p)].recNo))
            continue;
        last = p;
        --remaining;
    }
    if (remaining == 0) {
        positionHint = static_cast<std::size_t>(last);
        recNo = entries[positionHint].recNo;
        eof = bof = false;
        return {};
    }
    if (logical > 0) {
        setEof();
        bof = false;
        return {};
    }
    stopAtFirst();
    return {};
}

// The index returned serves both fields and layout.fields, which are used side by side.
int Table::Impl::field(std::string_view name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (format::equalsIgnoreCase(fields[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

namespace {

Status noSuchField(const std::string& path, const std::string& alias, std::string_view name)
{
    return Status(Error::NoSuchField, path + ": table " +
                                          (alias.empty() ? std::string("(unnamed)") : alias) +
                                          " has no field \"" + std::string(name) + "\"");
}

// A misspelt field name would read as blank or 0 and go unnoticed: a debug
// build stops at once, naming it.
void reportUnknownField(const Status& status)
{
#ifndef NDEBUG
    std::fprintf(stderr, "%s\n", status.message().c_str());
#endif
    assert(!"a field name the table does not have");
    (void)status;
}

} // namespace

int Table::Impl::knownField(std::string_view name) const
{
    const int index = field(name);
    if (index < 0) {
        const Status st = noSuchField(path, alias, name);
        if (fieldError.ok())
            fieldError = st;
        reportUnknownField(st);
    }
    return index;
}

Status Table::Impl::fieldForWrite(std::string_view name, FieldType type, int& index)
{
    settle();
    index = field(name);
    if (index < 0) {
        const Status st = noSuchField(path, alias, name);
        reportUnknownField(st);
        return st;
    }
    if (fields[static_cast<std::size_t>(index)].type != type)
        return Status(Error::BadArgument, path + ": field \"" +
                                              fields[static_cast<std::size_t>(index)].name +
                                              "\" is of another type");
    if (eof)
        return Status(Error::BadArgument, path + ": no current record to assign \"" +
                                              fields[static_cast<std::size_t>(index)].name +
                                              "\" in");
    return {};
}

Status Table::Impl::storeField(int index, const std::string& bytes)
{
    const format::Field& f = layout.fields[static_cast<std::size_t>(index)];
    // A record appended since the order was last needed has no key in it yet.
    const bool keyChanges =
        order && order->keyField == index && !(order->pendingFrom && recNo >= order->pendingFrom);
    if (keyChanges)
        needOrder();
    std::string oldKey;
    if (keyChanges)
        oldKey = keyOf(recNo);
    std::copy(bytes.begin(), bytes.end(), record(recNo) + f.offset);
    markChanged(recNo);
    if (keyChanges && keyOf(recNo) != oldKey)
        orderMove(recNo, oldKey);
    return {};
}

Table::Table(std::unique_ptr<Impl> impl) : m_impl(std::move(impl))
{}
Table::~Table() = default;

const std::string& Table::alias() const
{
    return m_impl->alias;
}
const std::string& Table::path() const
{
    return m_impl->path;
}
const std::vector<FieldDef>& Table::fields() const
{
    return m_impl->fields;
}
int Table::fieldIndex(std::string_view name) const
{
    return m_impl->field(name);
}

Status Table::goTop()
{
    Impl& d = *m_impl;
    d.topPending = true;
    d.settle();
    return {};
}

Status Table::goBottom()
{
    m_impl->topPending = false;
    m_impl->setEof();
    Status st = m_impl->order ? m_impl->moveIndexOrder(-1) : m_impl->moveRecordOrder(-1);
    if (!st.ok())
        return st;
    if (!m_impl->eof)
        m_impl->bof = false;
    return {};
}

Status Table::skip(long count)
{
    m_impl->settle();
    if (count == 0)
        return {};
    return m_impl->order ? m_impl->moveIndexOrder(count) : m_impl->moveRecordOrder(count);
}

Status Table::goTo(std::uint32_t recNo)
{
    m_impl->topPending = false;
    if (recNo >= 1 && recNo <= m_impl->count) {
        m_impl->recNo = recNo;
        m_impl->eof = m_impl->bof = false;
    } else {
        m_impl->setEof();
        m_impl->bof = m_impl->count == 0;
    }
    return {};
}

bool Table::eof() const
{
    m_impl->settle();
    return m_impl->eof;
}

bool Table::bof() const
{
    m_impl->settle();
    return m_impl->bof;
}

std::uint32_t Table::recNo() const
{
    m_impl->settle();
    return m_impl->recNo;
}

std::uint32_t Table::recCount() const
{
    return m_impl->count;
}

bool Table::isDeleted() const
{
    m_impl->settle();
    return !m_impl->eof && m_impl->record(m_impl->recNo)[0] == kDeletedFlag;
}

std::string Table::Impl::fieldText(int i) const
{
    const format::Field& f = layout.fields[static_cast<std::size_t>(i)];
    return std::string(reinterpret_cast<const char*>(current() + f.offset),
                       static_cast<std::size_t>(f.def.width));
}

std::string Table::text(std::string_view field) const
{
    m_impl->settle();
    const int i = m_impl->knownField(field);
    if (i < 0)
        return {};
    return m_impl->fieldText(i);
}

Status Table::fieldError() const
{
    return m_impl->fieldError;
}

double Table::number(std::string_view field) const
{
    m_impl->settle();
    const int i = m_impl->knownField(field);
    if (i < 0 || m_impl->fields[static_cast<std::size_t>(i)].type != FieldType::Numeric)
        return 0;
    return format::parseNumber(m_impl->fieldText(i));
}

bool Table::logical(std::string_view field) const
{
    m_impl->settle();
    const int i = m_impl->knownField(field);
    if (i < 0 || m_impl->fields[static_cast<std::size_t>(i)].type != FieldType::Logical)
        return false;
    return format::parseLogical(m_impl->fieldText(i)[0]);
}

Date Table::date(std::string_view field) const
{
    m_impl->settle();
    const int i = m_impl->knownField(field);
    if (i < 0 || m_impl->fields[static_cast<std::size_t>(i)].type != FieldType::Date)
        return {};
    return format::parseDate(m_impl->fieldText(i));
}

Status Table::putText(std::string_view field, std::string_view value)
{
    int i = -1;
    Status st = m_impl->fieldForWrite(field, FieldType::Character, i);
    if (!st.ok())
        return st;
    std::string bytes(value.substr(
        0, static_cast<std::size_t>(m_impl->fields[static_cast<std::size_t>(i)].width)));
    bytes.resize(static_cast<std::size_t>(m_impl->fields[static_cast<std::size_t>(i)].width), ' ');
    return m_impl->storeField(i, bytes);
}

Status Table::putNumber(std::string_view field, double value)
{
    int i = -1;
    Status st = m_impl->fieldForWrite(field, FieldType::Numeric, i);
    if (!st.ok())
        return st;
    const FieldDef& f = m_impl->fields[static_cast<std::size_t>(i)];
    std::string bytes = format::formatNumber(value, f.width, f.decimals);
    // Other engines store asterisks: the number would be lost without a word.
    if (bytes.find('*') != std::string::npos) {
        char shown[64];
        std::snprintf(shown, sizeof shown, "%.15g", value);
        return Status(Error::TooWide, m_impl->path + ": " + shown + " does not fit field " +
                                          f.name + " (N " + std::to_string(f.width) +
                                          (f.decimals > 0 ? "." + std::to_string(f.decimals) : "") +
                                          ")");
    }
    return m_impl->storeField(i, bytes);
}

Status Table::putLogical(std::string_view field, bool value)
{
    int i = -1;
    Status st = m_impl->fieldForWrite(field, FieldType::Logical, i);
    if (!st.ok())
        return st;
    return m_impl->storeField(i, value ? "T" : "F");
}

Status Table::putDate(std::string_view field, const Date& value)
{
    int i = -1;
    Status st = m_impl->fieldForWrite(field, FieldType::Date, i);
    if (!st.ok())
        return st;
    if (!value.empty() && !format::validDate(value))
        return Status(Error::BadArgument, m_impl->path + ": not a calendar date for \"" +
                                              m_impl->fields[static_cast<std::size_t>(i)].name +
                                              "\"");
    return m_impl->storeField(i, format::formatDate(value));
}

Status Table::append()
{
    Impl& d = *m_impl;
    if (d.count == 0xFFFFFFFFu - 1)
        return Status(Error::BadArgument, d.path + ": the table is full");
    d.topPending = false;
    if (d.order && !d.order->loaded)
        d.needOrder();
    d.reserve(d.count + 1);
    std::memcpy(d.records.get() + static_cast<std::size_t>(d.count) * d.layout.recordLength,
                d.blank.data(), d.layout.recordLength);
    ++d.count;
    d.endDirty = true;
    d.recNo = d.count;
    d.eof = d.bof = false;
    d.markChanged(d.count);
    // Its key joins the order when the order is next needed, so a run of
    // appends costs no search and no shift of the order each.
    if (d.order) {
        if (d.order->pendingFrom == 0)
            d.order->pendingFrom = d.count;
        d.order->dirty = true;
    }
    return {};
}

Status Table::deleteRecord()
{
    m_impl->settle();
    if (m_impl->eof)
        return {};
    m_impl->record(m_impl->recNo)[0] = kDeletedFlag;
    m_impl->markChanged(m_impl->recNo);
    return {};
}

Status Table::recall()
{
    m_impl->settle();
    if (m_impl->eof)
        return {};
    m_impl->record(m_impl->recNo)[0] = kLiveFlag;
    m_impl->markChanged(m_impl->recNo);
    return {};
}

namespace {

// The whole table file for a record area, header stamped with its count.
std::vector<std::uint8_t> tableBytes(const format::Layout& layout,
                                     const std::vector<std::uint8_t>& records, std::uint32_t count)
{
    std::vector<std::uint8_t> bytes = layout.header;
    format::stampHeader(bytes, count);
    bytes.insert(bytes.end(), records.begin(), records.end());
    bytes.push_back(format::kEndOfFile);
    return bytes;
}

} // namespace

// Pack writes the new table beside the old one and renames it into place: a
// crash leaves either the old file or the new one, never a mix.
Status Table::Impl::replaceRecords(std::vector<std::uint8_t> newRecords, std::uint32_t newCount)
{
    Impl& d = *this;
    std::vector<std::uint8_t> bytes = tableBytes(d.layout, newRecords, newCount);
    int newFd = -1;
    Status st = io::replaceFile(d.path, bytes, &newFd);
    if (!st.ok())
        return st;
    ::close(d.fd);
    d.fd = newFd;
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(format::kHeaderSize),
              d.layout.header.begin());
    d.count = 0;
    d.reserve(newCount);
    if (!newRecords.empty())
        std::memcpy(d.records.get(), newRecords.data(), newRecords.size());
    d.count = newCount;
    d.diskCount = 0; // every record is in memory
    d.blockRead.clear();
    d.fileSize = bytes.size();
    d.headerDirty = false;
    d.endDirty = false;
    d.dataDirty = false;
    d.tableWritten = true;
    d.changed.clear();
    d.changedFirst = d.changedLast = 0;
    // The order is written on the next commit or close; a crash before that
    // leaves an index whose stamp no longer describes the table, which attach rebuilds.
    if (d.order)
        d.reindex();
    d.setEof();
    return {};
}

Status Table::pack()
{
    Impl& d = *m_impl;
    d.topPending = false;
    std::vector<std::uint8_t> kept;
    std::uint32_t keptCount = 0;
    for (std::uint32_t n = 1; n <= d.count; ++n) {
        if (d.record(n)[0] == kDeletedFlag)
            continue;
        kept.insert(kept.end(), d.record(n), d.record(n) + d.layout.recordLength);
        ++keptCount;
    }
    // A record that could not be read must not be packed away.
    if (!d.readFailure.ok())
        return d.readFailure;
    Status st = d.replaceRecords(std::move(kept), keptCount);
    Status top = goTop();
    return st.ok() ? top : st;
}

// The records go by truncation, then the header says so; a crash between
// the two leaves a header that counts records the file no longer holds,
// which opens as the empty table it is.
Status Table::zap()
{
    Impl& d = *m_impl;
    d.topPending = false;
    const std::uint64_t end = d.layout.headerLength;
    Status st = io::truncate(d.fd, d.path, end);
    if (st.ok()) {
        d.fileSize = end;
        d.count = 0;
        d.diskCount = 0;
        d.blockRead.clear();
        d.changed.clear();
        d.changedFirst = d.changedLast = 0;
        d.readFailure = {};
        d.endDirty = true;
        d.tableWritten = true;
        if (d.order)
            d.reindex();
        st = d.writeHeader();
    }
    if (st.ok())
        st = io::sync(d.fd, d.path);
    if (st.ok())
        d.dataDirty = false;
    Status top = goTop();
    return st.ok() ? top : st;
}

Status Table::commit()
{
    return m_impl->commitAll();
}

} // namespace dbf
