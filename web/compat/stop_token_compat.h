// SPDX-License-Identifier: GPL-3.0-or-later
// What the WebAssembly build needs of C++20's stop tokens: the libc++ of
// Debian's emscripten (3.1.6) has neither <stop_token> nor std::jthread, nor
// condition_variable_any's waits that a stop request ends. Forced into every
// file of that build only; the native builds use the standard library's.
// The module starts no thread (kThreadsAvailable), so these serve the code
// that is compiled there but whose threads never run; they follow the
// standard's meaning all the same.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace std {

class stop_token {
public:
    stop_token() noexcept = default;
    explicit stop_token(shared_ptr<atomic<bool>> state) noexcept : state_(std::move(state)) {}
    bool stop_requested() const noexcept { return state_ && state_->load(); }
    bool stop_possible() const noexcept { return state_ != nullptr; }

private:
    shared_ptr<atomic<bool>> state_;
};

class stop_source {
public:
    stop_token get_token() const noexcept { return stop_token(state_); }
    bool stop_requested() const noexcept { return state_->load(); }
    bool request_stop() noexcept { return !state_->exchange(true); }

private:
    shared_ptr<atomic<bool>> state_ = make_shared<atomic<bool>>(false);
};

class jthread {
public:
    jthread() noexcept = default;
    template <typename F, typename... Args>
        requires(!is_same_v<remove_cvref_t<F>, jthread>)
    explicit jthread(F&& f, Args&&... args)
        : source_(),
          thread_(
              [](stop_token stop, decay_t<F> function, decay_t<Args>... arguments) {
                  if constexpr (is_invocable_v<decay_t<F>, stop_token, decay_t<Args>...>)
                      std::invoke(std::move(function), std::move(stop), std::move(arguments)...);
                  else
                      std::invoke(std::move(function), std::move(arguments)...);
              },
              source_.get_token(), std::forward<F>(f), std::forward<Args>(args)...)
    {
    }
    jthread(jthread&&) noexcept = default;
    jthread& operator=(jthread&& other) noexcept
    {
        Finish();
        source_ = std::move(other.source_);
        thread_ = std::move(other.thread_);
        return *this;
    }
    ~jthread() { Finish(); }

    bool joinable() const noexcept { return thread_.joinable(); }
    void join() { thread_.join(); }
    bool request_stop() noexcept { return source_.request_stop(); }
    stop_token get_stop_token() const noexcept { return source_.get_token(); }

private:
    void Finish()
    {
        if (joinable()) {
            request_stop();
            join();
        }
    }

    stop_source source_;
    thread thread_;
};

// condition_variable_any with the waits a stop request ends; the stop is
// seen within a few milliseconds (no callback wakes the wait here).
class condition_variable_any_with_stop : public condition_variable_any {
public:
    using condition_variable_any::wait;
    using condition_variable_any::wait_for;

    template <typename Lock, typename Predicate>
    bool wait(Lock& lock, stop_token stop, Predicate ready)
    {
        while (!ready()) {
            if (stop.stop_requested())
                return ready();
            condition_variable_any::wait_for(lock, kStopPoll);
        }
        return true;
    }

    template <typename Lock, typename Rep, typename Period, typename Predicate>
    bool wait_for(Lock& lock, stop_token stop, const chrono::duration<Rep, Period>& time, Predicate ready)
    {
        const auto end = chrono::steady_clock::now() + time;
        while (!ready()) {
            if (stop.stop_requested())
                return ready();
            const auto now = chrono::steady_clock::now();
            if (now >= end)
                return ready();
            condition_variable_any::wait_for(lock, std::min<chrono::steady_clock::duration>(end - now, kStopPoll));
        }
        return true;
    }

private:
    static constexpr chrono::milliseconds kStopPoll{5};
};

}  // namespace std

#define condition_variable_any condition_variable_any_with_stop
