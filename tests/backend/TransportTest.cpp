/*
 * Runs the backend over real connections: once inside the test process over HTTPS, and once as the
 * separate police-backend program over plain HTTP. Both tests start it, learn its address, create
 * a player and make a request as that player. The second also follows the program's whole life,
 * from the address it prints to its exit after SIGTERM and the files it leaves behind. Each test
 * skips itself when the script or program it needs is absent.
 */
#include "PackagedPaths.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

// POSIX leaves this declaration to the program; it hands the tests' own environment to the child.
extern char** environ;

namespace BackendTest {
namespace {

namespace fs = std::filesystem;

TEST(HttpsTest, ServesHttpsWithAGeneratedCertificate) {
    TempDir dir;
    const fs::path script =
        fs::path(POLICE_TEST_FIXTURES_DIR) / ".." / ".." / "scripts" / "make-test-cert";
    // The quotes keep paths with spaces in one piece for the shell.
    const std::string command =
        "'" + script.string() + "' '" + dir.Path().string() + "' >/dev/null 2>&1";
    if (!fs::exists(script) || std::system(command.c_str()) != 0) {
        GTEST_SKIP() << "could not make a test certificate";
    }
    Backend::ServiceOptions options;
    options.tlsCert = dir.Path() / "cert.pem";
    options.tlsKey = dir.Path() / "key.pem";
    options.logSink = [](std::string_view) {};
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    ASSERT_EQ(service.BaseUrl().rfind("https://127.0.0.1:", 0), 0u) << service.BaseUrl();

    // The client is given the generated certificate to trust, since no public authority vouches
    // for it.
    const Client client(service.BaseUrl(), options.tlsCert.string());
    const Player player = client.CreatePlayer();
    ASSERT_FALSE(player.key.empty());
    EXPECT_EQ(client.Get("bank", player).status, 200);

    // Without trusting the test certificate the connection is refused by the client.
    const HttpResult untrusted = Http::Request("GET", service.BaseUrl() + "bank");
    // Status 0 stands for no HTTP answer at all, as opposed to an error status sent by the
    // service.
    EXPECT_EQ(untrusted.status, 0);
    service.Stop();
}

fs::path ServiceProgram() {
    // build/<dir>/tests/police_tests_backend -> build/<dir>/backend/police-backend
    const fs::path self = fs::read_symlink("/proc/self/exe");
    return self.parent_path().parent_path() / "backend" / "police-backend";
}

TEST(ServiceProgramTest, ServesUntilTerminatedAndExitsCleanly) {
    const fs::path program = ServiceProgram();
    if (!fs::exists(program)) GTEST_SKIP() << "police-backend is not built beside the tests";
    TempDir dir;
    const std::string data = (dir.Path() / "data").string();
    const std::string log = (dir.Path() / "log.txt").string();

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Port 0 lets the system pick a free one, which is why the address has to be read from the
    // program's output. argv points into these strings, so they must stay unchanged until the
    // spawn.
    std::vector<std::string> args = {program.string(), "--port", "0", "--data", data, "--log", log};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end still open, fgets would wait forever for a child that exits
    // without printing.
    close(out[1]);

    FILE* stream = fdopen(out[0], "r");
    char line[256] = {};
    const bool gotLine = std::fgets(line, sizeof line, stream) != nullptr;
    std::string baseUrl = line;
    if (!baseUrl.empty() && baseUrl.back() == '\n') baseUrl.pop_back();
    if (gotLine) {
        EXPECT_EQ(baseUrl.rfind("http://127.0.0.1:", 0), 0u) << baseUrl;
        const Client client(baseUrl);
        const Player player = client.CreatePlayer();
        EXPECT_EQ(client.Get("users/" + player.id, player).status, 200);
    } else {
        // Not fatal, so the child is still terminated and waited for below.
        ADD_FAILURE() << "police-backend printed no address";
    }

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Closed after the child has ended, so that a late line from it does not meet a broken pipe.
    fclose(stream);
    // False if the signal itself killed the program, so this proves that it handled SIGTERM and
    // returned by itself.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(fs::path(data) / "content" / "settings.json"));
    EXPECT_TRUE(fs::exists(fs::path(data) / Backend::Service::DATABASE_FILE));
    EXPECT_GT(fs::file_size(log), 0u);
}

}  // namespace
}  // namespace BackendTest
