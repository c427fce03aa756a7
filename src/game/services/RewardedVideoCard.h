// The video an advertising network would show, as this game stands one in: a card over
// everything with a countdown that cannot be skipped. While it is up the game is paused behind
// it, the music is quiet and no press or key reaches anything. Only seconds spent in front of
// the player count: a second the app spent partly in the background is played again, and a
// quit, or the scene going away, ends the video unseen with nothing paid.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/UiText.h"
#include "game/game/GameManager.h"

namespace tazzle {

class RewardedVideoCard : public engine::Component {
public:
    static RewardedVideoCard* Instance;
    static constexpr int VideoSeconds = 5;

    // Authored: the card itself (shown while a video plays; this component's own object stays
    // active, so that it wakes with the scene), the countdown's digits by seconds left, and the
    // line on what today still holds.
    engine::Ref<engine::GameObject> view;
    std::array<engine::Ref<engine::GameObject>, VideoSeconds + 1> numbers;
    engine::Ref<engine::ui::Text> supplyText;

    // Shows the card; `onSeen` runs once, as the last second ends, and never for a video cut
    // short; `onGone` once the card has gone after it. `videosLeftAfter` is what the line under
    // the countdown tells.
    void Play(int videosLeftAfter, std::function<void()> onSeen, std::function<void()> onGone = {});
    // From Play until the card has gone, its way out included.
    bool Playing() const { return playing_; }
    static std::string SupplyLine(int videosLeftAfter);

    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    engine::Sequence Run();
    void ShowSecondsLeft(int seconds);
    void HoldGame(bool held);

    std::function<void()> onSeen_;
    std::function<void()> onGone_;
    bool playing_ = false;
    bool holding_ = false;
    bool away_ = false;
    int interruptions_ = 0;  // goings to the background and comings back, while it plays
    GameManager::States found_ = GameManager::States::Start;
};

}  // namespace tazzle
