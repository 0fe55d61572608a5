#pragma once
// Runs the built quendrix-cli as a user would, with standard output and
// standard error read apart; optionally in another folder, with changes to
// the environment, and as an ordinary user when the tests run as root.

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "../cardata/TestSupport.h"

namespace clirun {

using namespace testsupport;

struct Result {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

struct Options {
    fs::path cwd;                                // empty: the tests' own
    std::map<std::string, std::string> setEnv;   // set, or with an empty value removed
    bool asNobody = false;                       // drop root's rights first
};

// The user the program runs as with asNobody.
constexpr uid_t NobodyId = 65534;
constexpr gid_t NogroupId = 65534;

inline std::string ReadText(const fs::path& path)
{
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline Result RunCli(const std::vector<std::string>& arguments, const Options& options = {})
{
    TempFolder capture;
    const fs::path out = capture.Path() / "out";
    const fs::path err = capture.Path() / "err";
    std::vector<std::string> texts{QUENDRIX_CLI};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        for (const auto& [name, value] : options.setEnv) {
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0) _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        if (options.asNobody && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NogroupId) != 0 || setuid(NobodyId) != 0))
            _exit(125);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Result result;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
}

}  // namespace clirun
