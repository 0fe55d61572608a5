#pragma once
// What the fuzz targets share: the fuzzer's bytes read as choices, a small
// game folder of car files made from them in a fresh temporary folder (names,
// sizes, contents, links, backups, per-user copies), and the rules every
// target checks on it afterwards. A broken rule aborts, so that the fuzzer
// and the corpus replay both see it.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CarFilePaths.h"
#include "CarFolder.h"
#include "CarModes.h"
#include "LetterCase.h"

namespace fuzzing {

namespace fs = std::filesystem;

// With QUENDRIX_FUZZ_SHOW set, a target tells what it made and did, for
// reading a finding.
inline void Show(const std::string& text)
{
    static const bool shown = std::getenv("QUENDRIX_FUZZ_SHOW") != nullptr;
    if (shown) std::fprintf(stderr, "%s\n", text.c_str());
}

[[noreturn]] inline void Broken(const std::string& rule, const std::string& detail)
{
    std::fprintf(stderr, "broken rule: %s: %s\n", rule.c_str(), detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// The fuzzer's bytes as a stream of choices; past the end every choice is 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::size_t Below(std::size_t n) { return n ? Byte() % n : 0; }
    bool Empty() const { return at_ >= size_; }
    std::string Take(std::size_t n)
    {
        std::string bytes;
        while (n-- && !Empty()) bytes += static_cast<char>(Byte());
        return bytes;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

inline std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names a folder's entries and a run's requests are drawn from: cars and
// backups in both letter cases, a file of no car, and a name of the kind a
// killed run leaves behind.
inline const std::vector<std::string>& NamePool()
{
    static const std::vector<std::string> pool = [] {
        std::vector<std::string> names;
        for (const char* base : {"a", "b", "A", "car"})
            for (const char* ext : {".ais", ".OLD", ".AIS", ".old"}) names.push_back(std::string(base) + ext);
        names.push_back("notes.txt");
        names.push_back(".quendrix-12-3.tmp");
        return names;
    }();
    return pool;
}

// A car file's bytes: its name field, then filler, with some modes' bytes.
inline std::string CarLike(Input& in, std::size_t size)
{
    std::string bytes(size, '\0');
    const std::string name = "Car " + std::to_string(in.Byte());
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = i < name.size() ? name[i] : i < NameFieldLength ? '\0' : static_cast<char>((i * 31 + 7) & 0xFF);
    const std::uint8_t modes = in.Byte();
    for (std::size_t m = 0; m < CarModeCount; ++m) {
        if (!((modes >> m) & 1)) continue;
        for (std::uint32_t p : CarModes[m].table.positions)
            if (p < size) bytes[p] = static_cast<char>(CarModes[m].table.value);
    }
    return bytes;
}

// One entry of what a folder, its copies or the outside held, read without
// following links.
struct Seen {
    char kind = '?';  // f file, l link, d folder
    std::string bytes;  // a file's contents, a link's target
    bool operator==(const Seen& other) const { return kind == other.kind && bytes == other.bytes; }
};

inline std::map<std::string, Seen> Snapshot(const fs::path& top, const std::set<fs::path>& leftOut)
{
    std::map<std::string, Seen> seen;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(top, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path path = it->path();
        if (leftOut.count(path)) {
            if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
            continue;
        }
        Seen entry;
        if (it->is_symlink()) {
            entry.kind = 'l';
            entry.bytes = fs::read_symlink(path, error).string();
        } else if (it->is_directory()) {
            entry.kind = 'd';
        } else {
            entry.kind = 'f';
            entry.bytes = ReadAll(path);
        }
        seen[path.lexically_relative(top).string()] = entry;
    }
    return seen;
}

// The file a name of a folder leads to, in any letter case (the exact
// spelling first), as the car rules look names up.
inline std::string EntryOf(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    std::string found;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string other = entry.path().filename().string();
        if (other == name) return other;
        if (found.empty() && SameIgnoringCase(other, name)) found = other;
    }
    return found;
}

// A game folder made from the fuzzer's bytes: the car folder and, where the
// bytes ask for them, a folder of per-user copies, each with up to seven
// entries (files of car bytes or of any bytes, short ones, folders, links to
// an entry of either side, to a file outside and to nothing, second names),
// beside the game's executable and two files outside that no rule may
// change unless a car leads to them.
class FuzzedGame {
public:
    explicit FuzzedGame(Input& in)
    {
        std::string pattern = (fs::temp_directory_path() / "quendrix-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) Broken("set-up", "no temporary folder");
        root_ = pattern;
        cars_ = root_ / "GAMEDATA" / "Simulation" / "AICarData";
        fs::create_directories(cars_);
        WriteAll(root_ / "Porsche.exe", "MZ");
        fs::create_directories(root_ / "outside");
        Input fixed(nullptr, 0);
        WriteAll(Target(), CarLike(fixed, 300));
        WriteAll(root_ / "outside" / "keep.bin", "kept");
        const std::uint8_t flags = in.Byte();
        if (flags & 1) {
            copies_ = root_ / "store" / "AICarData";
            fs::create_directories(copies_);
        }
        const std::size_t count = in.Below(8);
        for (std::size_t i = 0; i < count && !in.Empty(); ++i) Add(in);
        for (const fs::path& folder : Sides())
            for (const auto& entry : fs::directory_iterator(folder))
                if (IsPrivateTemporaryName(entry.path().filename().string())) planted_.insert(entry.path());
        outsideBefore_ = Outside();
        RecordOriginals();
        for (const fs::path& folder : Sides())
            for (const auto& [name, entry] : Snapshot(folder, {})) {
                struct stat st {};
                lstat((folder / name).c_str(), &st);
                Show(std::string(folder == cars_ ? "car folder: " : "copies: ") + name + " " + entry.kind + " " +
                     (entry.kind == 'l' ? "-> " + entry.bytes : std::to_string(entry.bytes.size()) + " bytes") +
                     " inode " + std::to_string(st.st_ino));
            }
    }
    ~FuzzedGame()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    FuzzedGame(const FuzzedGame&) = delete;
    FuzzedGame& operator=(const FuzzedGame&) = delete;

    std::string Game() const { return root_.string() + "/"; }
    std::string CopiesText() const { return copies_.empty() ? std::string() : copies_.string() + "/"; }
    const fs::path& Cars() const { return cars_; }
    std::vector<fs::path> Sides() const
    {
        std::vector<fs::path> sides{cars_};
        if (!copies_.empty()) sides.push_back(copies_);
        return sides;
    }
    // A car name for a request, from the pool.
    static std::string CarName(Input& in)
    {
        static const std::vector<std::string> cars = [] {
            std::vector<std::string> names;
            for (const std::string& name : NamePool())
                if (IsCarFileName(name)) names.push_back(name);
            return names;
        }();
        return cars[in.Below(cars.size())];
    }

    // The folder whose file the game reads for a car: the copies' where a
    // copy of the car is there, else the car folder's; for a car in neither,
    // the side of its backup, the copies' first.
    fs::path SideOf(const std::string& car) const
    {
        if (copies_.empty()) return cars_;
        if (!EntryOf(copies_, car).empty()) return copies_;
        if (!EntryOf(cars_, car).empty()) return cars_;
        return EntryOf(copies_, BackupFileName(car)).empty() ? cars_ : copies_;
    }

    // The rules that hold after every run, whatever it did.
    void CheckAfterRun(const std::string& run) const
    {
        for (const fs::path& folder : Sides())
            for (const auto& entry : fs::directory_iterator(folder))
                if (IsPrivateTemporaryName(entry.path().filename().string()) && !planted_.count(entry.path()))
                    Broken("no temporary file left", run + " left " + entry.path().string());
        const auto outside = Outside();
        if (outside != outsideBefore_) {
            std::string changed;
            for (const auto& [name, entry] : outside)
                if (!outsideBefore_.count(name) || !(outsideBefore_.at(name) == entry)) changed += " " + name;
            for (const auto& [name, entry] : outsideBefore_)
                if (!outside.count(name)) changed += " " + name + " (gone)";
            Broken("nothing outside the car folder changed", run + " changed" + changed);
        }
        // Every original is still somewhere: at its car, at a backup, or in
        // the file a car's link leads to.
        std::set<std::string> contents;
        std::vector<fs::path> tops = Sides();
        tops.push_back(root_ / "outside");
        for (const fs::path& top : tops)
            for (const auto& [name, entry] : Snapshot(top, {}))
                if (entry.kind == 'f') contents.insert(entry.bytes);
        for (const Original& original : originals_)
            if (!contents.count(original.bytes))
                Broken("a player's original car file is never lost", run + " lost the original of " + original.car);
    }

    // Where a restore of the car succeeded and nothing else shares its files,
    // the car the game reads is its original byte for byte.
    void CheckRestored(const std::string& car, const std::string& run) const
    {
        for (const Original& original : originals_) {
            if (!original.alone || !SameIgnoringCase(original.car, car) || original.side != SideOf(car)) continue;
            const std::string entry = EntryOf(original.side, car);
            if (entry.empty()) Broken("a restored car is there", run + ": " + car + " is not there");
            if (ReadAll(original.side / entry) != original.bytes)
                Broken("a restored car equals its original byte for byte", run + ": " + car);
        }
    }

    // After an update that succeeded, the car the game reads carries every
    // byte of its mode.
    void CheckUpdated(const std::string& car, PatchMode mode, const std::string& run) const
    {
        const fs::path side = SideOf(car);
        const std::string entry = EntryOf(side, car);
        if (entry.empty()) Broken("an updated car is there", run + ": " + car);
        const std::string bytes = ReadAll(side / entry);
        for (std::uint32_t p : PatchTableOf(mode).positions)
            if (p >= bytes.size() || static_cast<std::uint8_t>(bytes[p]) != PatchTableOf(mode).value)
                Broken("an updated car carries its mode's bytes", run + ": " + car + " at " + std::to_string(p));
    }

private:
    fs::path Target() const { return root_ / "outside" / "target.ais"; }

    void Add(Input& in)
    {
        const std::vector<fs::path> sides = Sides();
        const fs::path folder = sides[in.Below(sides.size())];
        const fs::path path = folder / NamePool()[in.Below(NamePool().size())];
        std::error_code error;
        if (fs::exists(fs::symlink_status(path, error))) return;
        const std::size_t kind = in.Below(8);
        if (kind <= 2) {
            const std::size_t form = in.Below(4);
            std::string bytes;
            if (form == 0) bytes = CarLike(in, 200 + in.Byte());
            if (form == 1) bytes = in.Take(in.Below(64));
            if (form == 2) bytes = CarLike(in, in.Below(40));
            if (form == 3) {
                // Another entry's bytes with some modes on them, as a car and
                // its backup stand.
                bytes = entries_.empty() ? CarLike(in, 300) : ReadAll(entries_[in.Below(entries_.size())]);
                std::string patched = CarLike(in, bytes.size());
                for (std::size_t i = NameFieldLength; i < bytes.size(); ++i)
                    if (patched[i] != static_cast<char>((i * 31 + 7) & 0xFF)) bytes[i] = patched[i];
            }
            WriteAll(path, bytes);
            entries_.push_back(path);
        } else if (kind == 3 && !entries_.empty()) {
            const fs::path to = entries_[in.Below(entries_.size())];
            fs::create_symlink(to.parent_path() == folder ? to.filename() : to, path, error);
            links_ = true;
        } else if (kind == 4 && !entries_.empty()) {
            fs::create_hard_link(entries_[in.Below(entries_.size())], path, error);
            links_ = true;
        } else if (kind == 5) {
            fs::create_directory(path, error);
        } else if (kind == 6) {
            fs::create_symlink(Target(), path, error);
            linksOut_ = true;
        } else if (kind == 7) {
            fs::create_symlink(folder / "nothing.ais", path, error);
        }
    }

    std::map<std::string, Seen> Outside() const
    {
        std::set<fs::path> leftOut{cars_};
        if (!copies_.empty()) leftOut.insert(copies_);
        // A car that is a link to it may change it.
        if (linksOut_) leftOut.insert(Target());
        return Snapshot(root_, leftOut);
    }

    struct Original {
        std::string car;
        fs::path side;
        std::string bytes;
        bool alone;  // its car and backup are single names no link leads to
    };

    static bool Single(const fs::path& path)
    {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    }

    // Each car's original as the rules have it: its backup where a file fit
    // for one stands at the backup name, else the car as it is, unless
    // another car name of its file has a backup: one file has one original.
    void RecordOriginals()
    {
        std::set<std::pair<dev_t, ino_t>> backedUp;
        for (int pass = 0; pass < 2; ++pass)
            for (const fs::path& folder : Sides()) RecordOriginals(folder, pass == 0, backedUp);
    }

    void RecordOriginals(const fs::path& folder, bool backupsOnly, std::set<std::pair<dev_t, ino_t>>& backedUp)
    {
        {
            for (const std::string& car : NamePool()) {
                if (!IsCarFileName(car)) continue;
                const std::string entry = EntryOf(folder, car);
                if (entry != car && !entry.empty()) continue;
                const std::string backup = EntryOf(folder, BackupFileName(car));
                struct stat st {};
                Original original{car, folder, {}, false};
                struct stat file {};
                const bool isFile = !entry.empty() && stat((folder / entry).c_str(), &file) == 0 && S_ISREG(file.st_mode);
                if (!backup.empty() && lstat((folder / backup).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                    static_cast<std::size_t>(st.st_size) >= NameFieldLength) {
                    if (!backupsOnly) continue;
                    if (isFile) backedUp.insert({file.st_dev, file.st_ino});
                    original.bytes = ReadAll(folder / backup);
                } else if (isFile && !backupsOnly && !backedUp.count({file.st_dev, file.st_ino})) {
                    original.bytes = ReadAll(folder / entry);
                } else {
                    continue;
                }
                original.alone = !links_ && !linksOut_ && (entry.empty() || Single(folder / entry)) &&
                                 (backup.empty() || Single(folder / backup)) && Twins(folder, car) <= 1 &&
                                 Twins(folder, BackupFileName(car)) <= 1;
                originals_.push_back(original);
            }
        }
    }

    static int Twins(const fs::path& folder, const std::string& name)
    {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            count += SameIgnoringCase(entry.path().filename().string(), name);
        return count;
    }

    fs::path root_, cars_, copies_;
    std::vector<fs::path> entries_;  // the plain files made, for links to lead to
    bool links_ = false, linksOut_ = false;
    std::set<fs::path> planted_;
    std::map<std::string, Seen> outsideBefore_;
    std::vector<Original> originals_;
};

}  // namespace fuzzing
