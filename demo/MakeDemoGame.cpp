// Writes a small game folder to try Quendrix on: an empty Porsche.exe and a
// few opponent car files of our own making (a 30-byte name field padded with
// zero bytes, then filler). Run again, it puts every file back as new.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct DemoCar {
    const char* fileName;
    const char* name;  // Windows-1252 bytes
    std::size_t size;
};

// \xC9 is an E with an acute accent in the game's code page.
const DemoCar Cars[] = {
    {"carrera.ais", "Carrera 2.7 RS", 300},
    {"speedster.ais", "356 Speedster", 320},
    {"spyder.ais", "550 Spyder", 300},
    {"turbo.ais", "911 Turbo 3.3", 352},
    {"boxster.ais", "Boxster \xC9" "dition", 300},
    {"gt1.ais", "GT1 Stra\xDF" "enversion", 310},
};

bool WriteFile(const std::filesystem::path& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const usage =
        "usage: make_demo_game FOLDER\n"
        "Makes FOLDER a demo game to try Quendrix on: an empty Porsche.exe and six\n"
        "opponent car files in GAMEDATA/Simulation/AICarData. Run again, it puts\n"
        "the cars back as new and removes their backups.\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << usage << std::flush;
        return std::cout ? 0 : 1;
    }
    if (argc != 2) {
        std::cerr << usage;
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path game = argv[1];
    const fs::path cars = game / "GAMEDATA" / "Simulation" / "AICarData";
    std::error_code error;
    fs::create_directories(cars, error);
    if (error) {
        std::cerr << "make_demo_game: cannot make " << cars << ": " << error.message() << "\n";
        return 1;
    }
    // Backups left by trying the demo out go, so every run starts from the same cars.
    for (const auto& entry : fs::directory_iterator(cars, error))
        if (entry.path().extension() == ".OLD" || entry.path().extension() == ".tmp")
            fs::remove(entry.path(), error);

    bool ok = WriteFile(game / "Porsche.exe", {});
    std::uint32_t seed = 0x51AD;
    for (const DemoCar& car : Cars) {
        std::vector<char> bytes(car.size, '\0');
        std::string name = car.name;
        name.copy(bytes.data(), std::min<std::size_t>(name.size(), 30));
        for (std::size_t i = 30; i < bytes.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes[i] = static_cast<char>(seed >> 16);
        }
        ok = WriteFile(cars / car.fileName, bytes) && ok;
    }
    if (!ok) {
        std::cerr << "make_demo_game: cannot write the demo files in " << game << "\n";
        return 1;
    }
    return 0;
}
