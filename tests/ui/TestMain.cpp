// The window's tests share one application object, as the program has one.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Application.h"

namespace {

// A private runtime folder where the session has none, so that Qt finds
// nothing to warn about; removed at the end.
std::string MakeRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return {};
    std::string pattern = QDir::tempPath().toStdString() + "/quendrix-runtime-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return {};
    qputenv("XDG_RUNTIME_DIR", name.data());
    return name.data();
}

int RunTests(int argc, char** argv)
{
    platform::TApplication application(argc, argv);
    application.SetTitle("NFS:PU - Quendrix");
    return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv)
{
    // Headless wherever the tests run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string runtime = MakeRuntimeFolder();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RunTests(argc, argv);
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return result;
}
