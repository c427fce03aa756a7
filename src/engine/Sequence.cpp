/*
 * Runs nested coroutines as one timed sequence. Awaiting a child starts it at once on the caller's
 * stack and gives it the same root state, where whichever coroutine is innermost records what it
 * waits for. When a child ends it resumes its parent, and when the outermost one ends it marks the
 * root finished.
 */
#include "engine/Sequence.h"

#include <cstdio>
#include <exception>

#include "engine/Engine.h"

namespace engine {

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

void Sequence::promise_type::unhandled_exception() noexcept {
    std::fputs("tazzle: a timed sequence threw; stopping\n", stderr);
    std::terminate();
}

void Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        // The parent is still inside await_suspend, which sees done() and returns false; resuming
        // it here as well would run it twice.
        if (p.startingInline) return;
        // The awaiting sequence destroys this one when its co_await ends: nothing of it may be
        // touched once the call returns.
        coro::coroutine_handle<> parent = p.continuation;
        parent.resume();
        return;
    }
    if (p.root != nullptr) p.root->finished = true;
}

bool Sequence::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    // The root must be set before resume, since the child's first wait writes to it.
    child.root = parent.promise().root;
    child.continuation = parent;
    child.startingInline = true;
    handle_.resume();
    // Ended before its first wait: the awaiting sequence goes on now.
    if (handle_.done()) return false;
    // From here on the child ends in some later resume, so its final awaiter has to wake the
    // parent.
    child.startingInline = false;
    return true;
}

namespace detail {

void Suspend(Sequence::Handle h, WaitKind kind, double seconds) {
    SequenceState* root = h.promise().root;
    assert(root != nullptr && "a sequence must be started with StartSequence before it waits");
    Engine& e = Engine::Current();
    root->resumeAt = h;
    root->wait = kind;
    root->waitFrame = e.time().frameCount;
    // Stored as an absolute time: a 2 second wait begun at 10 ends at 12.
    if (kind == WaitKind::GameTime) root->waitUntil = e.time().time + seconds;
    if (kind == WaitKind::RealTime) root->waitUntil = e.time().realtimeSinceStartup + seconds;
}

void SuspendUntil(Sequence::Handle h, std::function<bool()> predicate) {
    Suspend(h, WaitKind::Until, 0.0);
    h.promise().root->until = std::move(predicate);
}

}  // namespace detail
}  // namespace engine
