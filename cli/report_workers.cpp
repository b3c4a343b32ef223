// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report_workers.h"

#include "output/exit_error.h"
#include "output/system_text.h"

#ifndef __EMSCRIPTEN__
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <vector>

namespace modalsynth::cli {
// WebAssembly has no processes to fork (and its sockets would need a
// WebSocket library): there every item runs in this process.
#ifndef __EMSCRIPTEN__
namespace {

// A record on a worker's socket: its length (8 bytes), then its kind (one
// byte) and its bytes: a result, or the status and message of an ExitError
// the work threw.
constexpr char kResult = 'R', kFailure = 'F';

// A send may take part of the bytes: of 100 with 60 sent, the loop goes on with the other 40.
// MSG_NOSIGNAL turns a closed peer into a false return instead of a SIGPIPE that would end the
// process.
bool SendAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool SendRecord(int fd, char kind, const std::string& bytes)
{
    // The length counts the kind byte too, so a result of 5 bytes is announced as 6.
    const std::uint64_t size = bytes.size() + 1;
    return SendAll(fd, &size, sizeof size) && SendAll(fd, &kind, 1) && SendAll(fd, bytes.data(), bytes.size());
}

// End of stream and errors both give false, even after part of the bytes has come.
bool ReceiveAll(int fd, void* data, std::size_t size)
{
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// A child's loop: an item's number in, its result out, until the parent
// closes the socket.
[[noreturn]] void Serve(int fd, const std::function<std::string(std::size_t)>& work)
{
    std::uint64_t item = 0;
    // Blocks until the parent sends an item or closes its end, which is the normal way out of the
    // loop.
    while (ReceiveAll(fd, &item, sizeof item)) {
        try {
            if (!SendRecord(fd, kResult, work(item)))
                break;
        } catch (const ExitError& error) {
            // The status goes on the first line and the message after it, as the parent splits
            // them at the first line break.
            SendRecord(fd, kFailure, std::to_string(error.Status()) + '\n' + error.what());
            break;
        }
    }
    // `_exit` does not flush streams, so this has to be done by hand.
    std::cerr.flush();
    // No clean-up of the parent's objects or of Qt: they are the parent's to end.
    ::_exit(0);
}

// A worker has at most one item at a time. An `fd` of -1 marks one that has ended, and an empty
// `item` one that is idle.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::optional<std::size_t> item;  // the item it is working on
    std::string received;             // bytes of records not yet complete
};

// The complete records at the front of `received`, taken off it.
std::vector<std::string> TakeRecords(std::string& received)
{
    std::vector<std::string> records;
    std::size_t at = 0;
    while (received.size() - at >= sizeof(std::uint64_t)) {
        std::uint64_t size = 0;
        std::memcpy(&size, received.data() + at, sizeof size);
        // An incomplete record waits for more bytes. With 20 bytes received and a first length of
        // 6, the record takes 8 + 6 = 14, and the 6 left over are too few for another length.
        if (received.size() - at - sizeof size < size)
            break;
        records.push_back(received.substr(at + sizeof size, size));
        at += sizeof size + size;
    }
    received.erase(0, at);
    return records;
}

}  // namespace

#endif

// `work` runs in child processes, so what it changes in memory is not seen here and its returned
// string is all that comes back. `done` runs in this process, in item order, with no value for an
// item whose child ended without answering.
void RunInWorkers(std::size_t count, unsigned workers, const std::function<std::string(std::size_t)>& work,
                  const std::function<void(std::size_t, std::optional<std::string>)>& done)
{
#ifdef __EMSCRIPTEN__
    workers = 1;
#endif
    // Nothing is forked here, and an exception from `work` goes straight to the caller.
    if (workers <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            done(i, work(i));
        return;
    }
#ifndef __EMSCRIPTEN__
    // Text still in the buffers would be copied into the children and might be printed twice.
    std::cout.flush();
    std::cerr.flush();
    // No more children than items: 8 workers for 3 items make 3.
    std::vector<Worker> pool(std::min<std::size_t>(workers, count));
    for (std::size_t w = 0; w < pool.size(); ++w) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            throw ExitError(kExitError, "Не удалось запустить проверку отчетов: " + SystemReason(errno));
        const pid_t pid = ::fork();
        if (pid < 0)
            throw ExitError(kExitError, "Не удалось запустить проверку отчетов: " + SystemReason(errno));
        if (pid == 0) {
            ::close(pair[0]);
            // The child inherits the parent's ends of the earlier sockets. Left open, they would
            // keep those workers from seeing the end of the stream when the parent closes its own
            // copies.
            for (std::size_t other = 0; other < w; ++other)
                ::close(pool[other].fd);
            Serve(pair[1], work);
        }
        ::close(pair[1]);
        pool[w] = {pid, pair[0], std::nullopt, {}};
    }
    std::size_t next = 0;
    const auto handOut = [&](Worker& worker) {
        const std::uint64_t item = next;
        // Cleared first, so the worker counts as idle if nothing is left or the send fails. `next`
        // moves on after a successful send, so an item that could not be sent goes to another
        // worker.
        worker.item = std::nullopt;
        if (next < count && SendAll(worker.fd, &item, sizeof item))
            worker.item = next++;
    };
    for (Worker& worker : pool)
        handOut(worker);
    // Results that came too early: if item 2 is ready before 0 and 1, it stays here until both
    // have been shown.
    std::map<std::size_t, std::optional<std::string>> waiting;
    std::size_t shown = 0;
    const auto finish = [&](std::size_t item, std::optional<std::string> result) {
        waiting.emplace(item, std::move(result));
        for (auto first = waiting.begin(); first != waiting.end() && first->first == shown; first = waiting.begin()) {
            done(shown++, std::move(first->second));
            waiting.erase(first);
        }
    };
    while (shown < count) {
        // Rebuilt on each pass because ended workers drop out; `owners[p]` is the worker behind
        // `polled[p]`.
        std::vector<pollfd> polled;
        std::vector<Worker*> owners;
        for (Worker& worker : pool)
            if (worker.fd >= 0) {
                polled.push_back({worker.fd, POLLIN, 0});
                owners.push_back(&worker);
            }
        if (polled.empty()) {
            // Every child ended: what was never handed out has no result.
            while (next < count)
                finish(next++, std::nullopt);
            break;
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            throw ExitError(kExitError, "Не удалось дождаться проверки отчетов: " + SystemReason(errno));
        }
        for (std::size_t p = 0; p < polled.size(); ++p) {
            if (polled[p].revents == 0)
                continue;
            Worker& worker = *owners[p];
            char buffer[65536];
            const ssize_t got = ::recv(worker.fd, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            // The child has ended. It is waited for so that no zombie remains, and the item it
            // held is finished without a value, or the items after it would wait forever.
            if (got <= 0) {
                ::close(worker.fd);
                worker.fd = -1;
                ::waitpid(worker.pid, nullptr, 0);
                if (worker.item)
                    finish(*worker.item, std::nullopt);
                worker.item = std::nullopt;
                continue;
            }
            worker.received.append(buffer, static_cast<std::size_t>(got));
            std::vector<std::string> records = TakeRecords(worker.received);
            for (std::string& record : records) {
                if (record.empty() || !worker.item)
                    continue;
                // In "F2\nmessage" the line break is at 2, so the status is the one character from
                // 1 and the message starts at 3. The exception ends the whole run.
                if (record.front() == kFailure) {
                    const std::size_t end = record.find('\n');
                    throw ExitError(std::atoi(record.substr(1, end - 1).c_str()), record.substr(end + 1));
                }
                // Copied before `handOut` overwrites it. The next item is sent before `done` runs,
                // so the child can work in the meantime.
                const std::size_t item = *worker.item;
                handOut(worker);
                finish(item, record.substr(1));
            }
        }
    }
    // Closing the socket ends the child's loop in `Serve`; waiting before closing would never
    // return.
    for (Worker& worker : pool)
        if (worker.fd >= 0) {
            ::close(worker.fd);
            ::waitpid(worker.pid, nullptr, 0);
        }
#endif
}

}  // namespace modalsynth::cli
