#pragma once
// Small real game folders on disk for the car data tests.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quendrix-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path_ = mkdtemp(name.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    // The folder as a path text with its separator at the end.
    std::string Text() const { return path_.string() + "/"; }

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

// A car file: the name padded with zero bytes to 30, then filler up to size.
inline Bytes CarBytes(const std::string& name, std::size_t size = 300, unsigned seed = 7)
{
    Bytes bytes(size, 0);
    for (std::size_t i = 0; i < name.size() && i < 30 && i < size; ++i)
        bytes[i] = static_cast<unsigned char>(name[i]);
    for (std::size_t i = 30; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 31 + seed) & 0xFF);
    return bytes;
}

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

// A game folder with its car folder, the way the game lays it out.
struct GameFolderFixture {
    TempFolder root;
    fs::path CarFolder() const { return root.Path() / "GAMEDATA" / "Simulation" / "AICarData"; }
    std::string DialogFileName() const { return (root.Path() / "Porsche.exe").string(); }
    std::string Game() const { return root.Text(); }
    fs::path Car(const std::string& name) const { return CarFolder() / name; }
    void AddCar(const std::string& fileName, const Bytes& bytes) const { WriteBytes(Car(fileName), bytes); }
};

}  // namespace testsupport
