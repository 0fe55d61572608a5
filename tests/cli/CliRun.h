#pragma once
// Runs the built quendrix-cli as a user would, with standard output and
// standard error read apart; optionally in another folder, with changes to
// the environment, and as an ordinary user when the tests run as root.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "CommandRun.h"

namespace clirun {

struct Options {
    fs::path cwd;                                // empty: the tests' own
    std::map<std::string, std::string> setEnv;   // set, or with an empty value removed
    bool asNobody = false;                       // drop root's rights first
    rlim_t fileSizeLimit = 0;                    // 0: none
    std::string program;                         // empty: quendrix-cli
};

// The user the program runs as with asNobody.
constexpr uid_t NobodyId = 65534;
constexpr gid_t NogroupId = 65534;

// The program as an ordinary user may start it: the build folder may lie in
// a folder that others may not enter (a clone in a mktemp -d folder, a home
// of mode 0750), so nobody runs a copy in a temporary folder open to all.
inline std::string ReachableCopy(const std::string& program)
{
    static TempFolder folder;
    static std::map<std::string, std::string> copies;
    auto found = copies.find(program);
    if (found != copies.end()) return found->second;
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.Path(), open);
    const fs::path copy = folder.Path() / (std::to_string(copies.size()) + "-" + fs::path(program).filename().string());
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, open);
    return copies.emplace(program, copy.string()).first->second;
}

inline std::string ReadText(const fs::path& path)
{
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The program started with its output and errors in two files, and SIGXFSZ
// as the system leaves it, so that the program must see to a size limit.
class Started {
public:
    explicit Started(const std::vector<std::string>& arguments, const Options& options = {})
    {
        out_ = capture_.Path() / "out";
        err_ = capture_.Path() / "err";
        std::string program = options.program.empty() ? std::string(QUENDRIX_CLI) : options.program;
        if (options.asNobody && geteuid() == 0) program = ReachableCopy(program);
        std::vector<std::string> texts{program};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);

        child_ = fork();
        if (child_ == 0) {
            for (const auto& [name, value] : options.setEnv) {
                if (value.empty()) unsetenv(name.c_str());
                else setenv(name.c_str(), value.c_str(), 1);
            }
            int in = open("/dev/null", O_RDONLY);
            int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || o < 0 || e < 0) _exit(126);
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            if (options.asNobody && geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(NogroupId) != 0 || setuid(NobodyId) != 0))
                _exit(125);
            if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
            signal(SIGXFSZ, SIG_DFL);
            if (options.fileSizeLimit != 0) {
                struct rlimit limit {};
                limit.rlim_cur = limit.rlim_max = options.fileSizeLimit;
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    // Waits at most 20 s: a program that hangs is killed and has status -1.
    Result Finish()
    {
        Result result;
        int status = 0;
        bool ended = false;
        for (int waited = 0; child_ > 0 && waited < 2000; ++waited) {
            if (waitpid(child_, &status, WNOHANG) == child_) {
                ended = true;
                break;
            }
            usleep(10000);
        }
        if (!ended && child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, &status, 0);
        } else if (ended && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        result.out = ReadText(out_);
        result.err = ReadText(err_);
        return result;
    }

private:
    TempFolder capture_;
    fs::path out_, err_;
    pid_t child_ = -1;
};

inline Result RunCli(const std::vector<std::string>& arguments, const Options& options = {})
{
    return Started(arguments, options).Finish();
}

// In folder cwd, as a user who typed the call there.
inline Result RunCli(const std::vector<std::string>& arguments, const fs::path& cwd)
{
    Options options;
    options.cwd = cwd;
    return RunCli(arguments, options);
}

}  // namespace clirun
