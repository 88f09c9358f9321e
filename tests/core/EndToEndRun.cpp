// End-to-end runs of the built rcsim binary, one per ctest entry:
//
//   rcsim_end_to_end RCSIM offline
//       no content server: rcsim --headless --frames 600 reaches the main menu with the shipped
//       model and field picked, and exits 0
//   rcsim_end_to_end RCSIM server CONTENT_TREE
//       the sample content tree served on loopback (its bootstrap file naming this server): the same,
//       and the catalogue also lists the server's models and fields
//   rcsim_end_to_end RCSIM unresponsive
//       a loopback server that accepts connections and never answers: the main menu comes within one
//       request time-out, the server sees one request (the bootstrap file), and the shipped content is
//       listed
//   rcsim_end_to_end RCSIM unknown-id
//       an application identifier without an edition: the fatal log lines, a clear message and a
//       non-zero exit status
//
// Each run gets a fresh data folder; the checks read rcsim's log file and its standard error.

#include "platform/io/FileIO.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
namespace pf = rcsim::platform;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string log;  ///< the data folder's rcsim.log
    std::string stderrText;
    std::string stdoutText;
};

/// Runs rcsim with args and a fresh data folder; the exit code, log file and standard error.
RunResult runRcsim(const std::string& binary, std::vector<std::string> args) {
    rcsim::test::TempDir sandbox;
    const fs::path data = sandbox / "data";
    const fs::path errors = sandbox / "stderr.txt";
    const fs::path output = sandbox / "stdout.txt";
    args.insert(args.begin(), binary);
    args.insert(args.end(), {"--data-dir", data.string()});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    RunResult result;
    if (posix_spawn(&child, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        std::cerr << "cannot start " << binary << '\n';
        posix_spawn_file_actions_destroy(&actions);
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.log = pf::FileIO::readText(data / "rcsim.log").value_or("");
    result.stderrText = pf::FileIO::readText(errors).value_or("");
    result.stdoutText = pf::FileIO::readText(output).value_or("");
    return result;
}

/// A loopback address where nothing listens.
std::string deadRoot() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

int failures = 0;

void check(bool ok, const std::string& what, const RunResult& run) {
    if (ok) return;
    ++failures;
    std::cerr << "FAILED: " << what << "\n--- exit code " << run.exitCode << "\n--- stderr\n"
              << run.stderrText.substr(0, 4000) << "\n--- log\n"
              << run.log.substr(0, 20000) << '\n';
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void checkMainMenu(const RunResult& run) {
    check(run.exitCode == 0, "rcsim exits 0", run);
    check(has(run.log, "Screens: screen 1 \"MainMenu\" loaded"), "the main menu screen is reached", run);
    check(has(run.log, "Main menu: model=Sport Plane field=Airfield"), "a model and a field are picked", run);
}

void offline(const std::string& binary) {
    const RunResult run = runRcsim(binary, {"--headless", "--frames", "600", "--content-root", deadRoot()});
    checkMainMenu(run);
    check(has(run.log,
              "Catalogue models (10): Sport Plane, Stock Helicopter, Stock Boat, Stock Plane, Stock Car, Quadcopter, "
              "Helicopter, Trainer, Car, Boat"),
          "only the shipped models are listed", run);
}

void served(const std::string& binary, const fs::path& tree) {
    httplib::Server server;
    server.set_mount_point("/common-v6", (tree / "common-v6").string());
    const int port = server.bind_to_any_port("127.0.0.1");
    const std::string root = "http://127.0.0.1:" + std::to_string(port);
    server.Get("/contentAndroidServerURL.txt", [&root](const httplib::Request&, httplib::Response& response) {
        response.set_content(root + "\n", "text/plain");
    });
    std::thread thread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const RunResult run = runRcsim(binary, {"--headless", "--frames", "600", "--content-root", root});
    server.stop();
    thread.join();
    checkMainMenu(run);
    check(has(run.log,
              "Catalogue models (14): Sport Plane, Stock Helicopter, Stock Boat, Stock Plane, Stock Car, "
              "Quadcopter, Helicopter, Trainer, Car, Boat, Trainer, Hornet, Skiff, Buggy"),
          "the server's models are listed after the shipped ones", run);
    check(has(run.log,
              "Catalogue fields (8): Airfield, Harbour, Boat Track, Park, Car Field, Tile Course, Meadow, "
              "Lake"),
          "the server's fields are listed after the shipped ones", run);
}

void unresponsive(const std::string& binary) {
    constexpr auto kTimeOut = std::chrono::seconds(8);  // total time-out of a start-up request
    httplib::Server server;
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::vector<std::string> paths;
    server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex);
        paths.push_back(request.path);
        stopped.wait_for(lock, std::chrono::seconds(60), [&] { return stopping; });
        response.status = 503;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const auto begin = std::chrono::steady_clock::now();
    const RunResult run = runRcsim(
        binary, {"--headless", "--frames", "600", "--content-root", "http://127.0.0.1:" + std::to_string(port)});
    const auto took = std::chrono::steady_clock::now() - begin;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    stopped.notify_all();
    server.stop();
    thread.join();
    checkMainMenu(run);
    check(has(run.log,
              "Catalogue models (10): Sport Plane, Stock Helicopter, Stock Boat, Stock Plane, Stock Car, Quadcopter, "
              "Helicopter, Trainer, Car, Boat"),
          "the shipped models are listed", run);
    check(paths == std::vector<std::string>{"/contentAndroidServerURL.txt"},
          "after the first time-out the server is not asked again (" + std::to_string(paths.size()) + " requests)",
          run);
    check(took < 2 * kTimeOut,
          "the run ends within one time-out and its start (" +
              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms)",
          run);
}

void unknownIdentifier(const std::string& binary) {
    const RunResult run = runRcsim(
        binary, {"--headless", "--frames", "60", "--app-id", "com.example.unknown", "--content-root", deadRoot()});
    check(run.exitCode != 0, "rcsim fails", run);
    check(has(run.log, "************** FATAL ERROR ***************"), "the fatal lines are logged", run);
    check(has(run.stderrText, "\"com.example.unknown\" names no edition"), "a clear message", run);
    check(!has(run.log, "Screens: screen 1"), "no main menu", run);
}

}  // namespace

/// The number after "<label> " in a report line, or -1.
float reported(const std::string& line, const std::string& label) {
    const std::size_t at = line.find(label + " ");
    if (at == std::string::npos) return -1;
    return std::strtof(line.c_str() + at + label.size() + 1, nullptr);
}

/// The shipped trainer, flown headless through the play screen by the demo's keyboard script, takes off and
/// climbs without a crash.
void trainerTakesOff(const std::string& binary, const std::string& script) {
    const RunResult run = runRcsim(binary, {"--headless", "--screen", "play", "--model", "shiptrainer1", "--seconds",
                                            "20", "--input-script", script, "--content-root", deadRoot()});
    check(run.exitCode == 0, "rcsim exits 0", run);
    check(has(run.log, "Screens: screen 2 \"Play\" loaded"), "the play screen is reached", run);
    check(has(run.stdoutText, "Trainer: flown "), "the run reports the trainer's flight: " + run.stdoutText, run);
    check(reported(run.stdoutText, "greatest height") >= 10, "it climbs 10 m or more: " + run.stdoutText, run);
    check(reported(run.stdoutText, "distance") >= 50, "it flies off: " + run.stdoutText, run);
    check(reported(run.stdoutText, "crashes") == 0, "it does not crash: " + run.stdoutText, run);
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[1] == "offline") {
        offline(args[0]);
    } else if (args.size() >= 3 && args[1] == "server") {
        served(args[0], args[2]);
    } else if (args.size() >= 2 && args[1] == "unresponsive") {
        unresponsive(args[0]);
    } else if (args.size() >= 2 && args[1] == "unknown-id") {
        unknownIdentifier(args[0]);
    } else if (args.size() >= 3 && args[1] == "trainer") {
        trainerTakesOff(args[0], args[2]);
    } else {
        std::cerr << "usage: rcsim_end_to_end RCSIM offline | server CONTENT_TREE | unresponsive | unknown-id | "
                     "trainer SCRIPT\n";
        return 2;
    }
    if (failures == 0) std::cout << "passed\n";
    return failures == 0 ? 0 : 1;
}
