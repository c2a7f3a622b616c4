// A `cockpit serve` child process for the tests that talk to a running
// server: started with its arguments, its output read until the lines the
// test waits for have appeared, stopped with SIGTERM.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

namespace test {

struct ServeProcess {
    pid_t pid = -1;
    int out = -1;  // the server's standard output

    // Runs `cockpit serve ARGS` and reads its output until `ready` matches
    // (20 s at most); false when it does not. `text` gets what was read.
    bool start(const std::vector<std::string>& args, const std::regex& ready, std::smatch& m, std::string& text) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            std::vector<std::string> all = {"cockpit", "serve"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(COCKPIT_BINARY, argv.data());
            _exit(127);
        }
        close(fds[1]);
        out = fds[0];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::regex_search(text, m, ready) && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[512];
            const ssize_t n = read(out, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        return std::regex_search(text, m, ready);
    }

    // Stops it; its wait status (-1 when none was started).
    int stop() {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        close(out);
        pid = -1;
        return status;
    }
};

}  // namespace test
