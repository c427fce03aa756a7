// A list of subscribers that a facade calls. Subscribers keep the id and remove themselves
// when they go away, since a persistent facade outlives the scene that subscribed.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Id = int;
    Id Subscribe(std::function<void(Args...)> handler) {
        handlers_.emplace_back(next_, std::move(handler));
        return next_++;
    }
    void Unsubscribe(Id id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    void Invoke(Args... args) {
        auto copy = handlers_;  // a handler may unsubscribe
        for (auto& [id, handler] : copy) handler(args...);
    }
    size_t size() const { return handlers_.size(); }

private:
    std::vector<std::pair<Id, std::function<void(Args...)>>> handlers_;
    Id next_ = 1;
};

}  // namespace engine
