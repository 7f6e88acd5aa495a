#pragma once

#include "platform/dbf/status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Every change the engine makes to a file goes through these few calls, so
// that a test can make any one of them fail as a crash or a full disk would.
namespace dbf::io {

enum class Op { Write, Truncate, Sync, Rename, Create, Link };

// Asked before every changing call; returning true makes the call fail with
// EIO before it touches the file. Test use only; empty by default.
using FaultHook = std::function<bool(Op op, const std::string& path)>;
void setFaultHook(FaultHook hook);

// Maps an errno value to the engine's error vocabulary.
Error errorFromErrno(int err);
// "<path>: <what> (<strerror>)" with the code errorFromErrno gives.
Status errnoStatus(const std::string& path, const std::string& what, int err);

// The path with backslashes taken as directory separators, as the system's
// file names are written.
std::string normalizePath(const std::string& path);
std::string baseName(const std::string& path); // without directory and extension

// Reads a whole file opened as fd.
Status readAll(int fd, const std::string& path, std::vector<std::uint8_t>& out);

// Reads exactly `size` bytes at `offset`; a file that ends before is Corrupt.
Status readAt(int fd, const std::string& path, std::uint64_t offset, void* data, std::size_t size);
Status writeAt(int fd, const std::string& path, std::uint64_t offset, const void* data,
               std::size_t size);
Status truncate(int fd, const std::string& path, std::uint64_t size);
Status sync(int fd, const std::string& path);
// Renames, and with syncName syncs the directory, so the new name survives a power loss.
Status renameInto(const std::string& from, const std::string& to, bool syncName = true);
// Gives the file `from` the new name `to`, which must not exist yet (Exists
// when it does); `from` keeps its name too.
Status linkInto(const std::string& from, const std::string& to);
// Syncs the directory holding `path`, so that a new name in it survives a power loss.
void syncDirectoryOf(const std::string& path);
void removeQuietly(const std::string& path);

// Opens an existing file, never through a symbolic link: a link is refused
// (Link), so that nothing the engine writes lands outside the data folder.
Status openFile(const std::string& path, int flags, int& fd);

// A new, empty, exclusively locked file beside `path`, under a name no other
// file has ("<path>.<six letters>.tmp"), made with O_EXCL and O_NOFOLLOW so
// that no planted file or link is ever opened in its place. The lock marks it
// as live until its maker closes it.
Status createTemporary(const std::string& path, std::string& tempPath, int& fd);
// Removes what a run that died left of the temporary files of `path`: those
// that no live maker holds locked.
void removeLeftovers(const std::string& path);

// Writes `bytes` into a new temporary file beside `path`, syncs it and
// renames it over `path`. With lockedFd set, the new file (exclusively locked)
// is returned there, so that no other opener finds it unlocked once it has
// the name. With syncName the directory is synced too, so that the new name
// itself survives a power loss. A `path` that is a symbolic link is refused,
// never replaced.
Status replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                   int* lockedFd = nullptr, bool syncName = true);

// Takes the exclusive lock that keeps every other opener out, from this
// process or another (flock: per open file, so it holds within one process too).
Status lockExclusive(int fd, const std::string& path);

} // namespace dbf::io
