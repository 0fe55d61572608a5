/*
 * Implements the shared test helpers that need more than inline code: running an operation and
 * reporting the CarDataError it raised, listing a folder, copying a file through the car data's
 * own copy routine, a row control that refuses rows past a set count and, off Windows, a small
 * tmpfs and a read-only bind mount. The mount classes never throw when mounting is refused; they
 * keep mounted_ false and a reason in why_, so a test can skip, and their destructors detach only
 * what they mounted.
 */
#include "TestSupport.h"

#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <cerrno>
#include <cstring>

#include "CarCatalogue.h"
#include "IoError.h"
#include "SafeCopy.h"

namespace testsupport {

std::string ErrorOf(const std::function<void()>& operation)
{
    // Only CarDataError is caught; any other exception reaches the test unchanged.
    try {
        operation();
    } catch (const CarDataError& e) {
        return e.what();
    }
    return "";
}

CarFailure CaughtFailure(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const CarDataError& e) {
        return e.Failure();
    }
    return {};
}

std::vector<std::string> TextsOf(const std::vector<CarFailure>& failures)
{
    std::vector<std::string> texts;
    for (const CarFailure& failure : failures) texts.push_back(failure.text);
    return texts;
}

std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

namespace {

// An empty file for reading and writing, shared with nobody: an old file of
// that name is cut to nothing, unless it is read-only or no plain file
// (IoCode::AccessDenied).
int CreateEmpty(const std::string& path, FileServices::Handle& handle)
{
    // An existing file is reused; only FileNotFound falls back to creating one, and any other code
    // is returned as is.
    int code = FileServices::OpenExclusive(path, handle);
    if (code == IoCode::FileNotFound) return FileServices::CreateNew(path, handle);
    // When cutting fails, the handle is closed and reset, so the caller never holds a destination
    // it cannot use.
    if (code == 0 && (code = FileServices::SetEnd(handle)) != 0) {
        FileServices::Close(handle);
        handle = FileServices::InvalidHandle;
    }
    return code;
}

}  // namespace

bool CopyFileWithDate(const std::string& source, const std::string& destination)
{
    FileServices::Handle from;
    if (FileServices::OpenRead(source, from) != 0) return false;
    FileServices::Handle to = FileServices::InvalidHandle;
    // A failed create is not returned here; its code goes to CopyBetween with both handles.
    const int createCode = CreateEmpty(destination, to);
    return CopyBetween(from, to, createCode, false).Succeeded();
}

void RecordingList::Refusing::AppendRow(const std::string&)
{
    // With refuseFrom 2, calls throw once names holds two entries; -1 never refuses.
    if (list_.refuseFrom >= 0 && static_cast<int>(list_.names.size()) >= list_.refuseFrom)
        throw CarDataError("the list is full");
}

#ifndef _WIN32

SmallDisk::SmallDisk(const fs::path& mountPoint) : mountPoint_(mountPoint)
{
    fs::create_directories(mountPoint_);
    // At 64 KiB, Fill needs only about 64 writes of 1 KiB.
    if (mount("quendrix-test", mountPoint_.c_str(), "tmpfs", 0, "size=64k") == 0) {
        mounted_ = true;
    } else {
        why_ = std::string("no tmpfs can be mounted here (") + std::strerror(errno) + "), so the full disk is not tested";
    }
}

SmallDisk::~SmallDisk()
{
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
}

ReadOnlyView::ReadOnlyView(const fs::path& folder, const fs::path& mountPoint) : mountPoint_(mountPoint)
{
    fs::create_directories(mountPoint_);
    // A bind mount takes the read-only flag only when it is mounted again.
    if (mount(folder.c_str(), mountPoint_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why_ = std::string("no folder can be bound here (") + std::strerror(errno) +
               "), so a read-only file system is not tested";
        return;
    }
    mounted_ = true;
    if (mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        why_ = std::string("the bound folder cannot be made read-only (") + std::strerror(errno) +
               "), so a read-only file system is not tested";
        // Detaching the plain bind and clearing mounted_ keeps the destructor from unmounting it
        // again.
        umount2(mountPoint_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
}

ReadOnlyView::~ReadOnlyView()
{
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() const
{
    std::ofstream out(mountPoint_ / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    // The loop ends at the first failed write, on a full disk; the filler file stays, keeping the
    // space taken.
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
}

#endif

}  // namespace testsupport
