#include "platform/dbf/workspace.h"

#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/dbf/table_impl.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

struct Workspace::Impl {
    // On for this system: no walk meets a record marked deleted.
    bool deletedHidden = true;
    std::map<std::string, std::unique_ptr<Table>> tables; // by upper-case alias
    std::string current;                                  // upper-case alias; empty: none
};

namespace {

// A pack or zap in the work area that holds the table renames a new file over
// the name and then lets go of the old one. Opened just before the rename and
// locked just after the release, our file would be the old one, no longer the
// table: it counts as held, as it was a moment earlier.
Status stillNamed(int fd, const std::string& path)
{
    struct stat opened {
    }, named{};
    if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return Status(Error::InUse,
                      path + ": the file is open in another work area or another running copy");
    return {};
}

} // namespace

Status Table::Impl::load()
{
    Impl& d = *this;
    struct stat info {};
    if (::fstat(d.fd, &info) != 0)
        return io::errnoStatus(d.path, "cannot read the file size", errno);
    if (S_ISDIR(info.st_mode))
        return Status(Error::NotATable, d.path + ": is a directory");
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    // The header, and the records' first bytes with it: one read serves most opens.
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(size, 4096)));
    Status st = io::readAt(d.fd, d.path, 0, head.data(), head.size());
    if (!st.ok())
        return st;
    if (head.size() >= format::kHeaderSize) {
        const std::uint64_t headerLength =
            format::readLe16(head.data() + format::kHeaderHeaderLength);
        if (headerLength > head.size() && headerLength <= size) {
            head.resize(static_cast<std::size_t>(headerLength));
            st = io::readAt(d.fd, d.path, 0, head.data(), head.size());
            if (!st.ok())
                return st;
        }
    }
    st = format::decodeLayout(
        std::span<const std::uint8_t>(head.data(), std::min<std::size_t>(head.size(), size)),
        d.path, d.layout);
    if (!st.ok())
        return st;
    const format::Layout& l = d.layout;
    const std::uint64_t complete = (size - l.headerLength) / l.recordLength;
    if (complete > 0xFFFFFFF0u)
        return Status(Error::Corrupt, d.path + ": too many records");
    // The file's whole records are the table, whatever the header counts: a
    // power cut during an append can leave the header ahead of the records or
    // behind them, or a record cut short, and the other engines read it so.
    // The next header write makes the file agree with itself again.
    d.count = static_cast<std::uint32_t>(complete);
    d.diskCount = d.count;
    d.fileSize = size;
    const std::uint64_t end = l.headerLength + complete * l.recordLength;
    const std::uint64_t tail = size - end;
    bool cleanEnd = tail == 0;
    if (tail == 1) {
        std::uint8_t last = 0;
        if (end < head.size())
            last = head[static_cast<std::size_t>(end)];
        else if (!io::readAt(d.fd, d.path, end, &last, 1).ok())
            last = 0;
        cleanEnd = last == format::kEndOfFile;
    }
    d.headerDirty = complete != l.storedCount || !cleanEnd;
    d.blockRead.assign((d.count + kBlockRecords - 1) / kBlockRecords, false);
    // The records the first read brought along need no read of their own.
    for (std::uint32_t b = 0; b < d.blockRead.size(); ++b) {
        const std::uint64_t from =
            l.headerLength + static_cast<std::uint64_t>(b) * kBlockRecords * l.recordLength;
        const std::uint32_t n = std::min(kBlockRecords, d.count - b * kBlockRecords);
        const std::uint64_t to = from + static_cast<std::uint64_t>(n) * l.recordLength;
        if (to > head.size())
            break;
        d.reserve(d.count);
        std::copy(head.begin() + static_cast<std::ptrdiff_t>(from),
                  head.begin() + static_cast<std::ptrdiff_t>(to),
                  d.records.get() + static_cast<std::size_t>(b) * kBlockRecords * l.recordLength);
        d.blockRead[b] = true;
    }
    d.blank.assign(l.recordLength, ' ');
    for (const format::Field& f : l.fields)
        d.fields.push_back(f.def);
    return {};
}

Workspace::Workspace() : m_impl(std::make_unique<Impl>())
{}

Workspace::~Workspace()
{
    (void)closeAll();
}

Status Workspace::open(std::string_view alias, const std::string& rawPath)
{
    const std::string path = io::normalizePath(rawPath);
    const std::string key = format::upper(alias);
    if (key.empty())
        return Status(Error::BadArgument, path + ": no alias given");
    if (m_impl->tables.count(key))
        return Status(Error::AliasInUse, path + ": alias " + key + " is already open");

    auto d = std::make_unique<Table::Impl>();
    d->deletedHidden = &m_impl->deletedHidden;
    d->alias = key;
    d->path = path;
    Status st = io::openFile(path, O_RDWR, d->fd);
    if (!st.ok())
        return st;
    st = io::lockExclusive(d->fd, path);
    if (st.ok())
        st = stillNamed(d->fd, path);
    // Held exclusively, the table has no writer but this one: what temporary
    // files of it remain belong to a run that died.
    if (st.ok())
        io::removeLeftovers(path);
    if (st.ok())
        st = d->load();
    if (!st.ok()) {
        ::close(d->fd);
        return st;
    }
    // The first record is looked for when it is first needed.
    d->topPending = true;
    std::unique_ptr<Table> table(new Table(std::move(d)));
    m_impl->tables.emplace(key, std::move(table));
    m_impl->current = key;
    return {};
}

Table* Workspace::table(std::string_view alias) const
{
    auto it = m_impl->tables.find(format::upper(alias));
    return it == m_impl->tables.end() ? nullptr : it->second.get();
}

Status Workspace::select(std::string_view alias)
{
    const std::string key = format::upper(alias);
    if (!m_impl->tables.count(key))
        return Status(Error::NoSuchAlias, "no table is open as " + std::string(alias));
    m_impl->current = key;
    return {};
}

Table* Workspace::current() const
{
    return m_impl->current.empty() ? nullptr : table(m_impl->current);
}

bool Workspace::isOpen(std::string_view alias) const
{
    return table(alias) != nullptr;
}

Status Workspace::close(std::string_view alias)
{
    auto it = m_impl->tables.find(format::upper(alias));
    if (it == m_impl->tables.end())
        return Status(Error::NoSuchAlias, "no table is open as " + std::string(alias));
    Status st = it->second->m_impl->close();
    if (it->first == m_impl->current)
        m_impl->current.clear();
    m_impl->tables.erase(it);
    return st;
}

Status Workspace::closeAll()
{
    Status first;
    for (auto& [key, table] : m_impl->tables) {
        Status st = table->m_impl->close();
        if (first.ok() && !st.ok())
            first = st;
    }
    m_impl->tables.clear();
    m_impl->current.clear();
    return first;
}

void Workspace::setDeletedHidden(bool hidden)
{
    m_impl->deletedHidden = hidden;
}
bool Workspace::deletedHidden() const
{
    return m_impl->deletedHidden;
}

Workspace& workspace()
{
    static Workspace instance;
    return instance;
}

bool fileExists(const std::string& path)
{
    // A link counts as a file, also a dangling one: it is reported when it is
    // opened, never taken as missing and replaced.
    struct stat st {};
    return ::lstat(io::normalizePath(path).c_str(), &st) == 0;
}

Status createTable(const std::string& rawPath, const std::vector<FieldDef>& fields,
                   const std::function<Status(Table&)>& fill)
{
    const std::string path = io::normalizePath(rawPath);
    std::vector<std::uint8_t> bytes;
    Status st = format::encodeNewTable(fields, path, bytes);
    if (!st.ok())
        return st;
    // Written whole under a temporary name and linked into place, so that the
    // table appears complete or not at all and an existing file is never
    // replaced. NotFound: the temporary file lost its name before the link.
    const auto createFromTemporary = [&]() -> Status {
        std::string temp;
        int fd = -1;
        Status made = io::createTemporary(path, temp, fd);
        if (!made.ok())
            return made;
        made = io::writeAt(fd, temp, 0, bytes.data(), bytes.size());
        std::unique_ptr<Table> table;
        if (made.ok() && fill) {
            static const bool hidden = true;
            auto d = std::make_unique<Table::Impl>();
            d->deletedHidden = &hidden;
            d->path = temp;
            d->fd = fd;
            made = d->load();
            table.reset(new Table(std::move(d)));
            if (made.ok())
                made = table->goTop();
            if (made.ok())
                made = fill(*table);
            if (made.ok())
                made = table->commit();
        } else if (made.ok()) {
            made = io::sync(fd, temp);
        }
        if (made.ok())
            made = io::linkInto(temp, path);
        io::removeQuietly(temp);
        // The temporary file stays locked, as live, until its name is gone.
        if (table)
            (void)table->m_impl->close();
        else
            ::close(fd);
        return made;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (fileExists(path))
            return Status(Error::Exists, path + ": the file exists already");
        io::removeLeftovers(path);
        st = createFromTemporary();
        // Another copy of the program making the same table at the same
        // moment can take a new temporary file for a leftover in the instant
        // before its maker locks it: the next attempt finds the table made,
        // or makes it.
        if (st.code() != Error::NotFound)
            break;
    }
    if (st.ok())
        io::syncDirectoryOf(path);
    return st;
}

} // namespace dbf
