#include "CarState.h"

#include <algorithm>
#include <memory>

#include "CarFolder.h"
#include "CarModes.h"
#include "IoError.h"
#include "SafeCopy.h"

namespace fsv = FileServices;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A set of modes is a bit set over the rows of CarModes.
constexpr std::size_t ModeCount = CarModeCount;

// One past the last position any table writes: the part of a car file the
// modes can explain. Past it, a car and its backup are only equal or not.
std::size_t HeadLength()
{
    static const std::size_t length = [] {
        std::size_t most = 0;
        for (const CarMode& mode : CarModes)
            for (std::uint32_t p : mode.table.positions) most = std::max<std::size_t>(most, p + 1);
        return most;
    }();
    return length;
}

bool Writes(std::size_t mode, std::size_t position)
{
    const auto& positions = CarModes[mode].table.positions;
    return std::binary_search(positions.begin(), positions.end(), static_cast<std::uint32_t>(position));
}

bool In(unsigned set, std::size_t index) { return (set >> index) & 1u; }

// A set of modes stands when each one's value is at every position of its
// table that no other mode of the set also writes.
bool Stands(unsigned set, const Bytes& car)
{
    for (std::size_t m = 0; m < ModeCount; ++m) {
        if (!In(set, m)) continue;
        const PatchTable& table = CarModes[m].table;
        for (std::uint32_t p : table.positions) {
            bool shared = false;
            for (std::size_t n = 0; n < ModeCount; ++n) shared = shared || (n != m && In(set, n) && Writes(n, p));
            if (shared) continue;
            if (p >= car.size() || car[p] != table.value) return false;
        }
    }
    return true;
}

// The largest set of modes that stands. Two modes that share positions cannot
// both stand alone on the same bytes, so the largest set is the only one.
unsigned StandingModes(const Bytes& car)
{
    unsigned best = 0;
    int bestCount = 0;
    for (unsigned set = 1; set < (1u << ModeCount); ++set) {
        int count = 0;
        for (std::size_t m = 0; m < ModeCount; ++m) count += In(set, m);
        if (count > bestCount && Stands(set, car)) {
            best = set;
            bestCount = count;
        }
    }
    return best;
}

bool Explained(unsigned set, const Bytes& car, std::size_t position)
{
    for (std::size_t m = 0; m < ModeCount; ++m) {
        if (In(set, m) && Writes(m, position) && position < car.size() &&
            car[position] == CarModes[m].table.value)
            return true;
    }
    return false;
}

// carHead and backupHead hold at most HeadLength() bytes each; tailDiffers
// tells whether anything from there on differs, the lengths included.
CarState Compare(const Bytes& carHead, const Bytes& backupHead, bool tailDiffers)
{
    CarState state;
    if (!tailDiffers && carHead == backupHead) {
        state.kind = CarState::Kind::Unchanged;
        return state;
    }
    state.kind = CarState::Kind::Changed;
    const unsigned set = StandingModes(carHead);
    for (std::size_t m = 0; m < ModeCount; ++m)
        if (In(set, m)) state.modes.push_back(CarModes[m].mode);

    bool other = tailDiffers || carHead.size() < backupHead.size();
    if (carHead.size() > backupHead.size()) {
        // A write past the end lengthens the file up to the byte it writes,
        // leaving zero bytes between.
        std::size_t grown = 0;
        for (PatchMode mode : state.modes) grown = std::max<std::size_t>(grown, PatchTableOf(mode).positions.back() + 1);
        other = other || carHead.size() != grown;
    }
    for (std::size_t i = 0; !other && i < carHead.size(); ++i) {
        const bool differs = i < backupHead.size() ? carHead[i] != backupHead[i] : carHead[i] != 0;
        other = differs && !Explained(set, carHead, i);
    }
    state.other = other;
    return state;
}

CarState Unreadable(CarState::Kind kind, std::string reason)
{
    CarState state;
    state.kind = kind;
    state.reason = std::move(reason);
    return state;
}

// Closes both files on every way out.
struct OpenPair {
    fsv::Handle car = fsv::InvalidHandle;
    fsv::Handle backup = fsv::InvalidHandle;
    ~OpenPair()
    {
        if (backup != fsv::InvalidHandle) fsv::Close(backup);
        if (car != fsv::InvalidHandle) fsv::Close(car);
    }
};

// Car files are a few kilobytes; two files still equal after this many bytes
// are devices or worse, and the comparison gives up rather than run on.
constexpr std::uint64_t MostCompared = std::uint64_t(1) << 30;

}  // namespace

namespace {

// Only the part the modes write is read.
CarState StateWithoutBackup(fsv::Handle car)
{
    Bytes head(HeadLength());
    std::size_t got = 0;
    if (int code = fsv::Read(car, head.data(), head.size(), got))
        return Unreadable(CarState::Kind::CarUnreadable, IoErrorText(code));
    head.resize(got);
    CarState state;
    const unsigned set = StandingModes(head);
    for (std::size_t m = 0; m < ModeCount; ++m)
        if (In(set, m)) state.modes.push_back(CarModes[m].mode);
    if (!state.modes.empty()) state.kind = CarState::Kind::ModesWithoutBackup;
    return state;
}

// backupPath is empty where the car is known to have no backup.
CarState StateOfFiles(const std::string& carPath, const std::string& backupPath)
{
    using Kind = CarState::Kind;
    OpenPair files;
    if (int code = fsv::OpenRead(carPath, files.car)) return Unreadable(Kind::CarUnreadable, IoErrorText(code));
    if (backupPath.empty()) return StateWithoutBackup(files.car);
    if (int code = fsv::OpenRead(backupPath, files.backup)) {
        if (code == IoCode::FileNotFound) return StateWithoutBackup(files.car);
        return Unreadable(Kind::BackupUnreadable, IoErrorText(code));
    }

    // Both files block by block side by side; only the head is kept.
    const std::size_t head = HeadLength();
    Bytes carHead, backupHead;
    bool tailDiffers = false;
    std::unique_ptr<std::uint8_t[]> carBlock(new std::uint8_t[CopyBlockSize]);
    std::unique_ptr<std::uint8_t[]> backupBlock(new std::uint8_t[CopyBlockSize]);
    for (std::uint64_t offset = 0;; offset += CopyBlockSize) {
        if (offset >= MostCompared) return Unreadable(Kind::CarUnreadable, "longer than 1 GiB");
        std::size_t carGot = 0, backupGot = 0;
        if (int code = fsv::Read(files.car, carBlock.get(), CopyBlockSize, carGot))
            return Unreadable(Kind::CarUnreadable, IoErrorText(code));
        if (int code = fsv::Read(files.backup, backupBlock.get(), CopyBlockSize, backupGot))
            return Unreadable(Kind::BackupUnreadable, IoErrorText(code));
        if (offset == 0) {
            carHead.assign(carBlock.get(), carBlock.get() + std::min(head, carGot));
            backupHead.assign(backupBlock.get(), backupBlock.get() + std::min(head, backupGot));
        }
        // The block size is far above the head, so every tail byte of a block
        // lies at or after skip.
        const std::size_t skip = offset == 0 ? head : 0;
        const std::size_t carTail = carGot > skip ? carGot - skip : 0;
        const std::size_t backupTail = backupGot > skip ? backupGot - skip : 0;
        if (carTail != backupTail ||
            !std::equal(carBlock.get() + skip, carBlock.get() + skip + carTail, backupBlock.get() + skip)) {
            tailDiffers = true;
            break;
        }
        if (carGot < CopyBlockSize) break;  // both ended here
    }
    return Compare(carHead, backupHead, tailDiffers);
}

}  // namespace

namespace {

CarState StateWithBackup(const std::string& carPath, const BackupLook& look, const std::string& backupPath)
{
    switch (look.kind) {
    case BackupLook::Kind::None: return StateOfFiles(carPath, {});
    case BackupLook::Kind::Backup: return StateOfFiles(carPath, backupPath);
    case BackupLook::Kind::Unreadable: return Unreadable(CarState::Kind::BackupUnreadable, IoErrorText(look.code));
    default: break;
    }
    CarState state = StateOfFiles(carPath, {});
    if (state.kind == CarState::Kind::CarUnreadable) return state;
    return Unreadable(CarState::Kind::NoBackupThere, BackupLookWords(look));
}

}  // namespace

std::vector<PatchMode> ModesInBackup(const CarFolderSession& folder, const CarLook& look)
{
    std::string path;
    if (look.backup.kind == BackupLook::Kind::Backup) {
        path = SideFolder(folder, look.backup.perUser ? CarSide::PerUser : CarSide::Real).PathOf(look.backup.name);
    } else if (!look.otherBackup.empty()) {
        const CarSide other = look.side == CarSide::PerUser ? CarSide::Real : CarSide::PerUser;
        path = SideFolder(folder, other).PathOf(look.otherBackup);
    } else {
        return {};
    }
    OpenPair files;
    if (fsv::OpenRead(path, files.car) != 0) return {};
    return StateWithoutBackup(files.car).modes;
}

CarState CarStateOf(const std::string& gameFolder, const std::string& carFileName)
{
    return CarStateOf(CarFolderSession(CarFolderSession::UnlockedByPath{}, gameFolder), carFileName);
}

CarState CarStateOf(const CarFolderSession& folder, const std::string& carFileName)
{
    return CarStateOf(folder, LookAtCar(folder, carFileName));
}

CarState CarStateOf(const CarFolderSession& folder, const CarLook& look)
{
    if (!look.leadsTo.empty()) {
        // Read as a car, a backup would pass for an unchanged or original one.
        CarState state = Unreadable(CarState::Kind::IsBackup, LeadsToBackupWords(look));
        state.leadsTo = look.leadsTo;
        return state;
    }
    const CarSide carSide = look.placing == Placing::PerUser ? CarSide::PerUser : CarSide::Real;
    const CarSide backupSide = look.backup.perUser ? CarSide::PerUser : CarSide::Real;
    CarState state = StateWithBackup(SideFolder(folder, carSide).PathOf(look.car), look.backup,
                                     SideFolder(folder, backupSide).PathOf(look.backup.name));
    state.car = look.placing == Placing::PerUser ? Placing::PerUser : Placing::Real;
    state.backup = PlacingOf(look.backup);
    state.otherBackup = look.backup.otherSide;
    return state;
}

namespace {

// The command line and the window word a state differently; one rule
// builds both texts.
struct StateVocabulary {
    const char* original;
    const char* unchanged;
    const char* backupUnreadable;  // before the reason in brackets
    const char* carUnreadable;
    const char* CarMode::*mode;
    const char* joiner;            // between two modes
    const char* otherAlone;        // other changes and no mode
    const char* otherAfterModes;
    const char* withoutBackup;     // after the modes of a car that has no backup
    bool isBackupShort;  // a car that is a backup: IsBackupText, else the reason's words
};

const StateVocabulary ShortText{"original", "unchanged", "backup unreadable", "car unreadable",
                                &CarMode::name, "+", "other", "+other", " without backup", true};
const StateVocabulary Words{"not changed", "not changed since its backup", "backup cannot be read",
                            "car file cannot be read", &CarMode::words, " + ", "changed by something else",
                            " + other changes", ", with no backup of its original", false};

std::string Modes(const CarState& state, const StateVocabulary& v)
{
    std::string text;
    for (PatchMode mode : state.modes) {
        if (!text.empty()) text += v.joiner;
        text += CarModeOf(mode)->*v.mode;
    }
    return text;
}

std::string StateBody(const CarState& state, const StateVocabulary& v)
{
    switch (state.kind) {
    case CarState::Kind::Original: return v.original;
    case CarState::Kind::Unchanged: return v.unchanged;
    case CarState::Kind::BackupUnreadable: return std::string(v.backupUnreadable) + " (" + state.reason + ")";
    case CarState::Kind::CarUnreadable: return std::string(v.carUnreadable) + " (" + state.reason + ")";
    case CarState::Kind::NoBackupThere: return state.reason;
    case CarState::Kind::IsBackup:
        return v.isBackupShort ? IsBackupText(state.leadsTo) : state.reason;
    case CarState::Kind::ModesWithoutBackup: return Modes(state, v) + v.withoutBackup;
    case CarState::Kind::Changed: break;
    }
    std::string text = Modes(state, v);
    if (state.other) text += text.empty() ? v.otherAlone : v.otherAfterModes;
    return text;
}

std::string Told(const CarState& state, const StateVocabulary& v)
{
    return StateBody(state, v) + PerUserNote(state.car, state.backup, state.otherBackup);
}

}  // namespace

std::string CarStateText(const CarState& state) { return Told(state, ShortText); }

std::string CarModesText(const CarState& state) { return Modes(state, ShortText); }

std::string CarStateWords(const CarState& state) { return Told(state, Words); }

std::string CarTipText(const std::string& gameFolder, const std::string& carFileName)
{
    return CarTipText(CarFolderSession(CarFolderSession::UnlockedByPath{}, gameFolder), carFileName);
}

std::string CarTipText(const CarFolderSession& folder, const std::string& carFileName)
{
    return carFileName + ": " + CarStateWords(CarStateOf(folder, carFileName));
}
