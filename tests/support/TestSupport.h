#pragma once
// What the tests of every program and the benchmarks share: small real game
// folders on disk, the text a failure would show, a list that records the
// scan's rows, a plain copy by path, and a disk that fills up.

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CarCatalogue.h"
#include "CarFailure.h"

namespace testsupport {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
#ifdef _WIN32
        static unsigned counter = 0;
        const fs::path base = fs::temp_directory_path();
        for (;;) {
            char name[40];
            std::snprintf(name, sizeof name, "quendrix-%lx-%x", GetCurrentProcessId(), ++counter);
            path_ = base / name;
            if (fs::create_directory(path_)) break;
        }
#else
        std::string pattern = (fs::temp_directory_path() / "quendrix-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path_ = mkdtemp(name.data());
#endif
    }
    ~TempFolder()
    {
        std::error_code ignored;
#ifdef _WIN32
        // Windows deletes nothing that has the read-only attribute.
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    // The folder as a path text with its separator at the end.
    std::string Text() const { return path_.string() + Separator; }
    static constexpr char Separator = static_cast<char>(fs::path::preferred_separator);

private:
    fs::path path_;
};

inline void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under a folder with its bytes, to show that nothing changed.
inline std::map<std::string, Bytes> Snapshot(const fs::path& folder)
{
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path());
    return files;
}

// A car file: the name padded with zero bytes to 30, then filler up to size.
inline Bytes CarBytes(const std::string& name, std::size_t size = 300, unsigned seed = 7)
{
    Bytes bytes(size, 0);
    for (std::size_t i = 0; i < name.size() && i < 30 && i < size; ++i)
        bytes[i] = static_cast<unsigned char>(name[i]);
    for (std::size_t i = 30; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 31 + seed) & 0xFF);
    return bytes;
}

#ifdef _WIN32

// The read-only attribute.
inline void MakeReadOnly(const fs::path& path)
{
    SetFileAttributesW(path.c_str(), GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_READONLY);
}

// File times count 100 ns from 1601; these helpers count seconds from 1970.
constexpr std::int64_t FileTimeOf1970 = 116444736000000000;

inline std::int64_t MTimeSeconds(const fs::path& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    const std::int64_t ticks =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return (ticks - FileTimeOf1970) / 10000000;
}

inline void SetMTime(const fs::path& path, std::int64_t seconds, long nanoseconds = 0)
{
    const std::int64_t ticks = FileTimeOf1970 + seconds * 10000000 + nanoseconds / 100;
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
}

// Open handles of this process, to show that nothing was left open. Handle
// values are multiples of 4 and the lowest free one is taken next, so a few
// thousand cover them all; GetProcessHandleCount answers 0 under Wine.
inline std::size_t OpenDescriptors()
{
    // The first exception of a process makes the system open handles of its
    // own for good; one thrown before the count keeps them out of it.
    static const bool warmedUp = [] {
        try {
            throw 0;
        } catch (int) {
        }
        // So does the first named object: the car folders are held by one.
        if (HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\quendrix-test-warm-up")) CloseHandle(mutex);
        return true;
    }();
    (void)warmedUp;
    std::size_t count = 0;
    for (ULONG_PTR value = 4; value <= 4 * 1024; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

#else

inline void MakeReadOnly(const fs::path& path)
{
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

inline std::int64_t MTimeSeconds(const fs::path& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtim.tv_sec;
}

inline void SetMTime(const fs::path& path, std::int64_t seconds, long nanoseconds = 0)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = seconds;
    times[1].tv_nsec = nanoseconds;
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Open descriptors of this process, to show that nothing was left open.
inline std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

#endif

// A game folder with its car folder, the way the game lays it out.
struct GameFolderFixture {
    TempFolder root;
    fs::path CarFolder() const { return root.Path() / "GAMEDATA" / "Simulation" / "AICarData"; }
    std::string DialogFileName() const { return (root.Path() / "Porsche.exe").string(); }
    std::string Game() const { return root.Text(); }
    fs::path Car(const std::string& name) const { return CarFolder() / name; }
    void AddCar(const std::string& fileName, const Bytes& bytes) const { WriteBytes(Car(fileName), bytes); }
};

// The text the error box would show for what the operation raised; empty
// when it succeeded.
std::string ErrorOf(const std::function<void()>& operation);
// The failure, code and text, that the operation raised; none when it succeeded.
CarFailure CaughtFailure(const std::function<void()>& operation);
// The texts of a batch's failures, empty for a car that came through.
std::vector<std::string> TextsOf(const std::vector<CarFailure>& failures);

// The names in a folder, to show that nothing else was made there.
std::set<std::string> Entries(const fs::path& folder);

// Copies source to destination (made anew, or over a file that is not
// read-only) with the car data's copy of open files, the source's
// last-write time included; false where any step fails.
bool CopyFileWithDate(const std::string& source, const std::string& destination);

// The rows of a scan, fed to a control that refuses them from row refuseFrom
// on, as a list that cannot take more does.
struct RecordingList : CarRows {
    int refuseFrom = -1;
    RecordingList() { control = &refusing_; }
    RecordingList(const RecordingList&) = delete;
    RecordingList& operator=(const RecordingList&) = delete;
    const std::vector<std::string>& Shown() const noexcept { return names; }

private:
    struct Refusing : ShownRows {
        explicit Refusing(const RecordingList& list) : list_(list) {}
        void AppendRow(const std::string&) override;
        const RecordingList& list_;
    } refusing_{*this};
};

#ifndef _WIN32
// A 64 KiB tmpfs mounted at a folder while it lives, for the full disk;
// where none may be mounted, Mounted() is false and Why() says why.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& mountPoint);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    // Takes all the space that is left.
    void Fill() const;

private:
    fs::path mountPoint_;
    bool mounted_ = false;
    std::string why_;
};

// A folder shown again, read-only, at a mount point while it lives (a
// read-only bind mount), for a file system that no user may change; where
// none may be mounted, Mounted() is false and Why() says why.
class ReadOnlyView {
public:
    ReadOnlyView(const fs::path& folder, const fs::path& mountPoint);
    ~ReadOnlyView();
    ReadOnlyView(const ReadOnlyView&) = delete;
    ReadOnlyView& operator=(const ReadOnlyView&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

private:
    fs::path mountPoint_;
    bool mounted_ = false;
    std::string why_;
};
#endif

}  // namespace testsupport
