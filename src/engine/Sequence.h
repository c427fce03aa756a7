// Timed sequences: behaviour that spans frames, written top to bottom as a C++20 coroutine.
//
//   Sequence Hex::Appear() {
//       while (t < 1.0f) { ...; co_await NextFrame(); }
//   }
//
// A sequence is started by a component (Component::StartSequence) and belongs to it: it stops
// when the component's object is deactivated or destroyed, or when stopped by hand. A sequence
// may co_await another Sequence, which then runs as part of it and resumes it when done.
#pragma once

#include <functional>
#include <utility>

#include "engine/CoroutineCompat.h"

namespace engine {

struct SequenceState;

class Sequence {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    // A sequence hands control back to the one awaiting it by calling it, not by a tail call:
    // WebAssembly as browsers commonly run it has no tail calls. Nesting is shallow, so the
    // stack this takes stays small.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        SequenceState* root = nullptr;
        coro::coroutine_handle<> continuation;
        // True while the awaiting sequence is still starting this one: if it ends that soon,
        // the awaiting one goes on by itself.
        bool startingInline = false;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept;
    };

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle handle() const { return handle_; }

    // co_await on a sequence runs it inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    bool await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

// What a suspended sequence waits for.
enum class WaitKind { None, NextFrame, GameTime, RealTime, EndOfFrame, Until };

// Bookkeeping for one started sequence; owned by the engine's scheduler.
struct SequenceState {
    Sequence top;
    coro::coroutine_handle<> resumeAt;  // the innermost suspended coroutine
    WaitKind wait = WaitKind::None;
    long long waitFrame = 0;
    double waitUntil = 0.0;
    std::function<bool()> until;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

namespace detail {
// Records what the innermost coroutine `h` waits for in its root state.
void Suspend(Sequence::Handle h, WaitKind kind, double seconds);
void SuspendUntil(Sequence::Handle h, std::function<bool()> predicate);
}  // namespace detail

// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::Suspend(h, WaitKind::NextFrame, 0.0); }
    void await_resume() const noexcept {}
};

// Resume once this many seconds of scaled game time have passed (follows the time scale).
struct Seconds {
    double seconds;
    explicit Seconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::Suspend(h, WaitKind::GameTime, seconds); }
    void await_resume() const noexcept {}
};

// Resume once this many seconds of real time have passed (ignores the time scale).
struct RealSeconds {
    double seconds;
    explicit RealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::Suspend(h, WaitKind::RealTime, seconds); }
    void await_resume() const noexcept {}
};

// Resume after this frame has been drawn.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::Suspend(h, WaitKind::EndOfFrame, 0.0); }
    void await_resume() const noexcept {}
};

// Resume at the first frame (from the next one on) at which the condition holds.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) { detail::SuspendUntil(h, std::move(predicate)); }
    void await_resume() const noexcept {}
};

}  // namespace engine
