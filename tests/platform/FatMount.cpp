#include "FatMount.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr long fuseMagic = 0x65735546;
// How often a mount or a driver's end is looked for: a card is mounted and unmounted some
// hundred times in a run, in some tens of milliseconds each.
constexpr std::chrono::milliseconds pollStep{1};

std::string FindTool(const char* name)
{
    for (const char* folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
        std::string path = std::string(folder) + '/' + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// Starts a program with its output (both streams) going to the file `log`.
pid_t Start(const std::vector<std::string>& command, const std::string& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error ? -1 : pid;
}

std::string LastLine(const std::string& path)
{
    std::string text = ReadFile(path);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

// Runs a tool to its end; empty when it succeeded, else what went wrong.
std::string Run(const std::vector<std::string>& command, const std::string& log, std::string* output = nullptr)
{
    const pid_t pid = Start(command, log);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return command[0] + " did not start";
    if (output)
        *output = ReadFile(log);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    return command[0] + " failed: " + LastLine(log);
}

bool IsFuseMount(const std::string& path)
{
    struct statfs info {};
    return statfs(path.c_str(), &info) == 0 && info.f_type == fuseMagic;
}

} // namespace

FatMount::FatMount(FatKind kind, int megabytes) : m_kind(kind)
{
    if (geteuid() != 0) {
        m_why = "mounting an image needs the super-user";
        return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_why = std::string("no /dev/fuse (") + std::strerror(errno) + ")";
        return;
    }
    char dir[] = "/tmp/kelvo-fat-XXXXXX";
    if (!mkdtemp(dir))
        throw std::runtime_error("cannot make a folder for the image");
    m_dir = dir;
    m_image = m_dir + "/card.img";
    m_root = m_dir + "/card";
    mkdir(m_root.c_str(), 0755);
    const std::string mkfs = FindTool(kind == FatKind::Fat32 ? "mkfs.fat" : "mkfs.exfat");
    if (mkfs.empty()) {
        m_why = std::string(kind == FatKind::Fat32 ? "mkfs.fat" : "mkfs.exfat")
            + " is not installed (scripts/install-deps)";
        return;
    }
    const int fd = open(m_image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ftruncate(fd, off_t(megabytes) << 20) != 0 || close(fd) != 0)
        throw std::runtime_error("cannot make the image");
    const std::vector<std::string> format = kind == FatKind::Fat32 ? std::vector<std::string>{mkfs, "-F", "32", m_image}
                                                                   : std::vector<std::string>{mkfs, m_image};
    m_why = Run(format, m_dir + "/mkfs.log");
    if (m_why.empty())
        Mount();
}

FatMount::~FatMount()
{
    Unmount();
    if (m_dir.empty())
        return;
    unlink(m_image.c_str());
    unlink((m_dir + "/mkfs.log").c_str());
    unlink((m_dir + "/driver.log").c_str());
    unlink((m_dir + "/losetup.log").c_str());
    rmdir(m_root.c_str());
    rmdir(m_dir.c_str());
}

void FatMount::Mount()
{
    std::vector<std::string> driver;
    if (m_kind == FatKind::Fat32) {
        const std::string fusefat = FindTool("fusefat");
        if (fusefat.empty()) {
            m_why = "fusefat is not installed (scripts/install-deps)";
            return;
        }
        // One thread: the driver's own locking is not to be relied on.
        driver = {fusefat, "-f", "-s", "-o", "rw+", m_image, m_root};
    } else {
        const std::string exfat = FindTool("mount.exfat-fuse");
        const std::string losetup = FindTool("losetup");
        if (exfat.empty() || losetup.empty()) {
            m_why = "mount.exfat-fuse or losetup is not installed (scripts/install-deps)";
            return;
        }
        // As the super-user the driver takes a block device only.
        m_why = Run({losetup, "--find", "--show", m_image}, m_dir + "/losetup.log", &m_loop);
        if (!m_why.empty()) {
            m_why = "no loop device for the exFAT image (" + m_why + ")";
            m_loop.clear();
            return;
        }
        m_loop.erase(m_loop.find_last_not_of('\n') + 1);
        driver = {exfat, "-d", m_loop, m_root}; // -d keeps it in the foreground
    }
    const std::string log = m_dir + "/driver.log";
    const pid_t pid = Start(driver, log);
    for (int wait = 0; pid > 0 && wait < 5000; ++wait) {
        if (IsFuseMount(m_root)) {
            m_driver = pid;
            m_why.clear();
            return;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            m_why = "the driver did not mount the image: " + LastLine(log);
            return;
        }
        std::this_thread::sleep_for(pollStep);
    }
    m_why = "the driver did not mount the image in time";
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void FatMount::Pull()
{
    if (m_driver > 0)
        kill(m_driver, SIGKILL);
}

void FatMount::Unmount()
{
    if (m_driver > 0) {
        // A driver still running writes out what it holds and leaves when unmounted; a pulled
        // one is already gone. One that hangs is ended after a while, so that no test waits
        // for ever (fusefat has been seen to hang on an image a pulled driver left).
        umount2(m_root.c_str(), MNT_DETACH);
        bool ended = false;
        for (int wait = 0; wait < 10000 && !ended; ++wait) {
            ended = waitpid(m_driver, nullptr, WNOHANG) == m_driver;
            if (!ended)
                std::this_thread::sleep_for(pollStep);
        }
        if (!ended) {
            kill(m_driver, SIGKILL);
            waitpid(m_driver, nullptr, 0);
        }
        m_driver = -1;
    }
    if (!m_loop.empty()) {
        Run({FindTool("losetup"), "--detach", m_loop}, m_dir + "/losetup.log");
        m_loop.clear();
    }
}

void FatMount::Remount()
{
    Unmount();
    Mount();
    REQUIRE_MESSAGE(IsMounted(), m_why);
}

void FatMount::LeaveFree(std::size_t kilobytes) const
{
    const std::string fill = Path("fill");
    const int fd = open(fill.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    REQUIRE(fd >= 0);
    const std::string block(64 << 10, 'f');
    off_t size = 0;
    ssize_t written = 0;
    while ((written = write(fd, block.data(), block.size())) > 0)
        size += written;
    REQUIRE(ftruncate(fd, std::max<off_t>(0, size - off_t(kilobytes) * 1024)) == 0);
    REQUIRE(close(fd) == 0);
}

namespace {

std::vector<std::string> ListNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    REQUIRE(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool HoldsFuseHidden(const std::vector<std::string>& names)
{
    return std::any_of(
        names.begin(), names.end(), [](const std::string& name) { return name.starts_with(".fuse_hidden"); });
}

} // namespace

// A file removed while still open is renamed ".fuse_hiddenNNNN" by the FUSE library and goes
// only when the driver has handled its release, which comes after the remover's close
// returned: such names are waited for a while, and a listing that keeps one shows it.
std::vector<std::string> Entries(const std::string& folder)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> names = ListNames(folder);
    while (HoldsFuseHidden(names) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        names = ListNames(folder);
    }
    return names;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    REQUIRE_MESSAGE(out.good(), "cannot write " << path);
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}
