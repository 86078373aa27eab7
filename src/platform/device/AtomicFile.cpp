/*
 * Builds the new content in a sibling file, then swaps it in with rename. The target stays
 * untouched until that rename, so the order of steps matters: permissions, content, flush and
 * close come first. A failed step after the temporary file exists removes it and returns a message
 * built from errno.
 */
#include "platform/device/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

// Reads errno, so call it before anything that may change errno, such as close or unlink.
std::string SystemProblem(std::string_view what, const std::filesystem::path& file) {
    return fmt::format("cannot {} {}: {}", what, file.string(), std::strerror(errno));
}

// write may take only part of the text: if 4 of 10 bytes go, the next pass offers the other 6.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& file, std::string_view text) {
    // A bare name such as "a.json" has an empty parent, which could not be opened as a folder.
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return fmt::format("cannot make the folder {}: {}", folder.string(), error.message());
    // rename cannot cross file systems, hence the same folder. mkostemp fills in the six X in
    // place, so `temporary` then holds the real name.
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemProblem("make a temporary file in", folder);
    const auto fail = [&](std::string_view what, const std::filesystem::path& about) {
        std::string problem = SystemProblem(what, about);
        ::close(fd);
        ::unlink(temporary.c_str());
        return problem;
    };
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return fail("copy the permissions of", file);
    if (!WriteAll(fd, text))
        return fail("write", temporary);
    if (::fsync(fd) != 0)
        return fail("flush", temporary);
    // The descriptor is gone even when close fails, so `fail`, which closes it, is not used here.
    if (::close(fd) != 0) {
        std::string problem = SystemProblem("close", temporary);
        ::unlink(temporary.c_str());
        return problem;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        std::string problem = SystemProblem("replace", file);
        ::unlink(temporary.c_str());
        return problem;
    }
    // The rename lives in the folder: flush it as well. A folder that cannot be flushed leaves
    // the new content in place all the same.
    if (const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return std::nullopt;
}

} // namespace orvane
