// What reaches the disk, told by the system's own calls: this program's
// imports of FlushFileBuffers and WriteFile are replaced by counting ones,
// so that a flush left out of the file services (for one car or a batch) is
// seen, which a tap before the call cannot see.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../cli/CommandRun.h"

namespace {

using namespace clirun;

// A file as the system knows it, whatever its name: its volume and index.
struct FileKey {
    // The volume serial number and the two halves of the file index, which together identify a
    // file under any of its names.
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileKey& other) const
    {
        return volume == other.volume && high == other.high && low == other.low;
    }
};

// Fails for directories and for handles the system gives no file information for, so Record
// ignores writes to anything other than a file.
bool KeyOf(HANDLE handle, FileKey& key)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return false;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    key = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return true;
}

FileKey KeyOfPath(const fs::path& path)
{
    FileKey key;
    // Opens with no access rights and full sharing, only to read the file's identity, so that it
    // does not conflict with any handle already open on the file.
    HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << path;
    if (handle != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(KeyOf(handle, key)) << path;
        CloseHandle(handle);
    }
    // When the open fails, the key stays all zero and the failure is reported as a test failure.
    return key;
}

// What the program asked of the system, in order.
struct Event {
    enum class Kind { Flush, Write } kind;
    FileKey file;
};

// Shared by the counting functions, which may run on any thread the program uses, so every access
// takes the mutex.
std::mutex eventsMutex;
std::vector<Event> events;

using FlushCall = BOOL(WINAPI*)(HANDLE);
using WriteCall = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
// The system's own functions, saved by Replace before their slots are overwritten.
FlushCall systemFlush = nullptr;
WriteCall systemWrite = nullptr;

void Record(Event::Kind kind, HANDLE handle)
{
    FileKey key;
    if (!KeyOf(handle, key)) return;
    std::lock_guard<std::mutex> lock(eventsMutex);
    events.push_back({kind, key});
}

// Told after the system's call: a flush that failed is no flush.
BOOL WINAPI CountedFlush(HANDLE handle)
{
    const BOOL done = systemFlush(handle);
    if (done) Record(Event::Kind::Flush, handle);
    return done;
}

BOOL WINAPI CountedWrite(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    // Recorded before the call, so a write attempt counts even if it fails; the test only needs
    // the first attempt's place in the order.
    Record(Event::Kind::Write, handle);
    return systemWrite(handle, buffer, count, written, overlapped);
}

// The slot of this program's import table that holds a function of the system.
void** ImportSlot(const char* function)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The NT headers lie at the offset e_lfanew gives from the start of the image.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The import descriptors end with an entry whose Name is zero.
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name; ++dll) {
        // Names come from OriginalFirstThunk when present, because the loader has already
        // overwritten FirstThunk's entries with the addresses it resolved.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (dll->OriginalFirstThunk ? dll->OriginalFirstThunk : dll->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        // The name table and the address table are walked together until a zero entry, so the slot
        // found matches the name at the same position.
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // Functions imported by ordinal have no name to compare, so they are skipped.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            // Only this program's own import table is searched, so a call made from inside another
            // module goes through that module's table and is not counted.
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// Saves the slot's current address in original and puts replacement in its place; returns false
// when the function is not imported or the slot cannot be made writable.
template <typename Call>
bool Replace(const char* function, Call replacement, Call& original)
{
    void** slot = ImportSlot(function);
    if (!slot) return false;
    DWORD protection = 0;
    // The import table may be read-only once loading is done, so the slot is made writable for the
    // swap and its old protection is put back afterwards.
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return false;
    original = reinterpret_cast<Call>(*slot);
    *slot = reinterpret_cast<void*>(replacement);
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return true;
}

struct CountedCalls : ::testing::Test {
    static void SetUpTestSuite()
    {
        // The static local makes the swap happen only once per process; a second swap would save
        // CountedFlush as systemFlush, and that function would then call itself without end.
        static const bool replaced = Replace("FlushFileBuffers", &CountedFlush, systemFlush) &&
                                     Replace("WriteFile", &CountedWrite, systemWrite);
        ASSERT_TRUE(replaced) << "this program imports FlushFileBuffers and WriteFile";
    }
    void SetUp() override
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        // Each test starts with no events recorded.
        events.clear();
    }
    // The place of the first event of that kind on that file; -1 when none.
    static std::ptrdiff_t First(Event::Kind kind, const FileKey& file)
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].kind == kind && events[i].file == file) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
};

const char* const Cars[] = {"car1.ais", "car2.ais", "car3.ais"};

TEST_F(CountedCalls, EveryBackupIsFlushedByTheSystemBeforeItsCarIsWritten)
{
    // One car alone, and a batch of them.
    const std::vector<std::vector<std::string>> runs = {
        {"update", "@", "--mode", "low", "car2.ais"},
        {"update", "@", "--mode", "sabotage", "--all"},
    };
    for (const auto& run : runs) {
        GameFolderFixture game;
        for (unsigned i = 0; i < 3; ++i) game.AddCar(Cars[i], CarBytes("Car " + std::to_string(i), 300, i));
        std::vector<FileKey> cars;
        // The keys are taken before the run, so a car whose contents were put in a different file,
        // rather than written in place, would show no write.
        for (const char* car : Cars) cars.push_back(KeyOfPath(game.Car(car)));
        // Clears the writes that creating the fixture's files recorded, so that only the command's
        // own calls are compared.
        SetUp();
        std::vector<std::string> arguments = run;
        // "@" stands in the argument list for the game folder of this run.
        arguments[1] = game.Game();
        const Result result = RunCommand(arguments);
        SCOPED_TRACE(arguments.back());
        ASSERT_EQ(result.status, 0) << result.err;
        for (unsigned i = 0; i < 3; ++i) {
            const fs::path backup = game.Car("car" + std::to_string(i + 1) + ".OLD");
            // A car without a backup was not updated and has nothing to order.
            if (!fs::exists(backup)) continue;
            // The backup's key can only be taken after the run, since the run creates the backup.
            const std::ptrdiff_t flushed = First(Event::Kind::Flush, KeyOfPath(backup));
            const std::ptrdiff_t written = First(Event::Kind::Write, cars[i]);
            EXPECT_GE(flushed, 0) << backup << " was never flushed";
            EXPECT_GE(written, 0) << Cars[i] << " was never written";
            // When either index is -1, the two checks above have already failed.
            EXPECT_LT(flushed, written) << backup << " flushed after its car was written";
        }
        // The single-car run touches only car2.ais, so car1.OLD exists only after the run with
        // --all.
        EXPECT_EQ(fs::exists(game.Car("car1.OLD")), run.back() == "--all");
    }
}

TEST_F(CountedCalls, EveryRestoredCarIsFlushedByTheSystem)
{
    for (const char* run : {"car2.ais", "--all"}) {
        GameFolderFixture game;
        for (unsigned i = 0; i < 3; ++i) {
            const Bytes original = CarBytes("Car " + std::to_string(i), 300, i);
            // Each car starts patched, with its original bytes in a backup beside it.
            game.AddCar(Cars[i], Patched(original, "low"));
            WriteBytes(game.Car("car" + std::to_string(i + 1) + ".OLD"), original);
        }
        SetUp();
        const Result result = RunCommand({"restore", game.Game(), run});
        SCOPED_TRACE(run);
        ASSERT_EQ(result.status, 0) << result.err;
        std::size_t restored = 0;
        for (const char* car : Cars) {
            // The first four characters give "car1", "car2" or "car3"; a car whose backup is still
            // there was not restored.
            if (fs::exists(game.Car(std::string(car, 4) + ".OLD"))) continue;
            ++restored;
            // The key is read from the file now at the car's path, so the check holds even if the
            // restore put a new file there.
            EXPECT_GE(First(Event::Kind::Flush, KeyOfPath(game.Car(car))), 0) << car << " was never flushed";
        }
        // The single-car run restores car2.ais alone, and the run with --all restores all three.
        EXPECT_EQ(restored, std::string(run) == "--all" ? 3u : 1u);
    }
}

}  // namespace
