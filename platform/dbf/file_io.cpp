#include "platform/dbf/file_io.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf::io {

namespace {

FaultHook& faultHook()
{
    // Never destroyed: the program's own work areas close their tables at
    // exit, which may come after this function's statics are gone.
    static FaultHook* const hook = new FaultHook;
    return *hook;
}

bool injectedFault(Op op, const std::string& path)
{
    // Without a hook set this is false and the real call goes ahead.
    const FaultHook& hook = faultHook();
    return hook && hook(op, path);
}

// "data/a.dbf" gives "data", "a.dbf" gives "." and "/a.dbf" gives "/", so the result can always be
// passed to open.
std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::size_t kTemporaryLetters = 6;
constexpr const char* kTemporaryEnd = ".tmp";

// Whether `name` is one of the temporary names of the file `file`: the
// unique ones, and the one fixed name earlier runs used.
bool isTemporaryOf(const std::string& name, const std::string& file)
{
    const std::string end = kTemporaryEnd;
    if (name == file + end)
        return true;
    if (name.size() != file.size() + 1 + kTemporaryLetters + end.size() ||
        name.compare(0, file.size(), file) != 0 || name[file.size()] != '.' ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
        return false;
    for (std::size_t i = file.size() + 1; i < file.size() + 1 + kTemporaryLetters; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

std::string randomLetters()
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Fresh from the system each time: copies of one process (fork) must not
    // share a sequence of names.
    std::random_device generator;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string letters(kTemporaryLetters, 'a');
    for (char& c : letters)
        c = kLetters[pick(generator)];
    return letters;
}

Status lockLive(int fd, const std::string& path)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errnoStatus(path, "cannot lock the file", errno);
    }
    return {};
}

} // namespace

void setFaultHook(FaultHook hook)
{
    faultHook() = std::move(hook);
}

Error errorFromErrno(int err)
{
    switch (err) {
    case ENOENT: return Error::NotFound;
    case ENOTDIR: return Error::NotAFolder;
    case EEXIST: return Error::Exists;
    case ELOOP: return Error::Link;
    case ENOSPC:
    case EDQUOT: return Error::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return Error::Permission;
    case EWOULDBLOCK: return Error::InUse;
    case EISDIR: return Error::NotATable;
    default: return Error::Io;
    }
}

Status errnoStatus(const std::string& path, const std::string& what, int err)
{
    return Status(errorFromErrno(err), path + ": " + what + " (" + std::strerror(err) + ")");
}

// POSIX treats a backslash as an ordinary name character, so paths written with backslashes would
// otherwise name a single odd file.
std::string normalizePath(const std::string& path)
{
    std::string result = path;
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    return result;
}

std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // Only the last extension goes, so "a.b.dbf" gives "a.b"; a leading dot is part of the name
    // and stays.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

Status readAll(int fd, const std::string& path, std::vector<std::uint8_t>& out)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errnoStatus(path, "cannot read the file size", errno);
    if (S_ISDIR(st.st_mode))
        return Status(Error::NotATable, path + ": is a directory");
    out.assign(static_cast<std::size_t>(st.st_size), 0);
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoStatus(path, "read failed", errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return {};
}

Status readAt(int fd, const std::string& path, std::uint64_t offset, void* data, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoStatus(path, "read failed", errno);
        }
        if (n == 0)
            return Status(Error::Corrupt, path + ": the file ended " + std::to_string(size - done) +
                                              " bytes early");
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Status writeAt(int fd, const std::string& path, std::uint64_t offset, const void* data,
               std::size_t size)
{
    if (injectedFault(Op::Write, path))
        return errnoStatus(path, "write failed", EIO);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoStatus(path, "write failed", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Status truncate(int fd, const std::string& path, std::uint64_t size)
{
    if (injectedFault(Op::Truncate, path))
        return errnoStatus(path, "cannot set the file size", EIO);
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
        return errnoStatus(path, "cannot set the file size", errno);
    return {};
}

Status sync(int fd, const std::string& path)
{
    if (injectedFault(Op::Sync, path))
        return errnoStatus(path, "sync failed", EIO);
    // Data and the size that finds it: a file's times are not worth a
    // journal commit of their own.
    if (::fdatasync(fd) != 0)
        return errnoStatus(path, "sync failed", errno);
    return {};
}

// The hook is asked about the target path, not the temporary one. rename swaps the name in one
// step, so others see either the old file or the new one.
Status renameInto(const std::string& from, const std::string& to, bool syncName)
{
    if (injectedFault(Op::Rename, to))
        return errnoStatus(to, "cannot replace the file", EIO);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return errnoStatus(to, "cannot replace the file", errno);
    if (syncName)
        syncDirectoryOf(to);
    return {};
}

Status linkInto(const std::string& from, const std::string& to)
{
    if (injectedFault(Op::Link, to))
        return errnoStatus(to, "cannot create the file", EIO);
    if (::link(from.c_str(), to.c_str()) != 0) {
        const int err = errno;
        if (err == EEXIST)
            return Status(Error::Exists, to + ": the file exists already");
        return errnoStatus(to, "cannot create the file", err);
    }
    return {};
}

void syncDirectoryOf(const std::string& path)
{
    const std::string dir = directoryOf(path);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // Some file systems refuse to sync a directory; the name is in place anyway.
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void removeQuietly(const std::string& path)
{
    ::unlink(path.c_str());
}

Status openFile(const std::string& path, int flags, int& fd)
{
    fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return {};
    const int err = errno;
    switch (err) {
    case ELOOP:
        return Status(Error::Link,
                      path +
                          ": the file is a symbolic link, which is neither followed nor replaced");
    case ENOENT: return errnoStatus(path, "no such file", err);
    default: return errnoStatus(path, "cannot open the file", err);
    }
}

Status createTemporary(const std::string& path, std::string& tempPath, int& fd)
{
    fd = -1;
    if (injectedFault(Op::Create, path))
        return errnoStatus(path, "cannot create a temporary file", EIO);
    for (int attempt = 0;; ++attempt) {
        tempPath = path + "." + randomLetters() + kTemporaryEnd;
        fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
            break;
        if (errno != EEXIST || attempt == 100)
            return errnoStatus(tempPath, "cannot create a temporary file", errno);
    }
    Status st = lockLive(fd, tempPath);
    if (!st.ok()) {
        ::close(fd);
        fd = -1;
        removeQuietly(tempPath);
    }
    return st;
}

void removeLeftovers(const std::string& path)
{
    const std::string dir = directoryOf(path);
    const std::string file = fileNameOf(path);
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!isTemporaryOf(name, file))
            continue;
        const std::string leftover = dir + "/" + name;
        const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // A link planted under a temporary name: only the link goes.
            if (errno == ELOOP)
                removeQuietly(leftover);
            continue;
        }
        struct stat st {};
        // Locked: its maker is alive and still writing it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeQuietly(leftover);
        ::close(fd);
    }
    ::closedir(listing);
}

Status replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, int* lockedFd,
                   bool syncName)
{
    struct stat named {};
    const bool exists = ::lstat(path.c_str(), &named) == 0;
    if (exists && S_ISLNK(named.st_mode))
        return Status(Error::Link,
                      path +
                          ": the file is a symbolic link, which is neither followed nor replaced");
    std::string temp;
    int fd = -1;
    Status st = createTemporary(path, temp, fd);
    if (!st.ok())
        return st;
    // The new file keeps the permissions the old one had.
    if (exists)
        (void)::fchmod(fd, named.st_mode & 07777);
    st = writeAt(fd, temp, 0, bytes.data(), bytes.size());
    if (st.ok())
        st = sync(fd, temp);
    if (st.ok())
        st = renameInto(temp, path, syncName);
    if (!st.ok()) {
        removeQuietly(temp);
        ::close(fd);
        return st;
    }
    if (lockedFd)
        *lockedFd = fd;
    else
        ::close(fd);
    return {};
}

Status lockExclusive(int fd, const std::string& path)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return Status(Error::InUse,
                          path + ": the file is open in another work area or another running copy");
        return errnoStatus(path, "cannot lock the file", errno);
    }
    return {};
}

} // namespace dbf::io
