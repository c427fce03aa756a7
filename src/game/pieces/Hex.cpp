/*
 * Gives a tile its number and shows it through a visual created as a child, with sequences that
 * grow the visual, move the tile and remove it. A change of number adds a new child while the old
 * one stays visible until the new one has grown, so the last child is the current visual and
 * DestroyHex clears the others. Start draws a random number for a tile that still has -1 and
 * otherwise shows the number it was given. The sequences advance by frame time, so their duration
 * does not depend on the frame rate.
 */
#include "game/pieces/Hex.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "game/board/HexGridManager.h"

namespace tazzle {

using engine::GameObject;
using engine::Sequence;
using engine::Vector3;

engine::Vector2 Hex::hexScale{0.5f, 0.5f};

namespace {

Vector3 HexScale3() { return {Hex::hexScale.x, Hex::hexScale.y, 0.0f}; }

engine::SpriteRenderer* RendererOf(GameObject* visual) {
    return visual != nullptr ? visual->GetComponentInChildren<engine::SpriteRenderer>() : nullptr;
}

}  // namespace

void Hex::Awake() {
    if (GameObject* board = engine().Find("HexGridManager")) hexGridManager = board->GetComponent<HexGridManager>();
}

void Hex::Start() {
    if (hexNumber == -1) {
        SetHexNumber();
    } else {
        RefreshHex();
    }
}

void Hex::SetHexNumber() {
    // Draws again while two siblings already carry the number, so the available numbers must
    // include one that fewer than two siblings have.
    hexNumber = GetRandomAvailableHexNumber();
    while (IsHexNumberExist(hexNumber)) hexNumber = GetRandomAvailableHexNumber();
    RefreshHex();
}

int Hex::GetRandomAvailableHexNumber() {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr || board->availableHexNumbers.empty()) return 1;
    std::vector<int>& numbers = board->availableHexNumbers;
    auto nine = std::find(numbers.begin(), numbers.end(), 9);
    // The upper bound is excluded, as the index below also relies on, so this happens one time in
    // three. The 9 is taken out of the board's own list, not a copy, and so is gone for later
    // draws by other tiles as well.
    if (nine != numbers.end() && engine::Random::Range(0, 3) == 0) numbers.erase(nine);
    return numbers[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(numbers.size())))];
}

bool Hex::IsHexNumberExist(int hNumber) const {
    GameObject* parent = gameObject()->parentObject();
    if (parent == nullptr) return false;
    int count = 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        GameObject* sibling = parent->child(i);
        // This tile already holds the number being tested and would otherwise count itself.
        if (sibling == gameObject()) continue;
        if (Hex* other = sibling->GetComponent<Hex>(); other != nullptr && other->hexNumber == hNumber) ++count;
    }
    // Siblings 4 and 4 rule out a third 4, while siblings 4 and 7 still allow one.
    return count >= 2;
}

GameObject* Hex::LatestVisual() const {
    int n = gameObject()->childCount();
    return n > 0 ? gameObject()->child(n - 1) : nullptr;
}

void Hex::RefreshHex() {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr) return;
    const engine::Template* visual = nullptr;
    // Numbers 1 to 9 use entries 0 to 8, and everything from 10 up shows the bomb. For 0 or less
    // no visual is found and nothing is created.
    if (hexNumber < 10) {
        if (hexNumber >= 1 && static_cast<size_t>(hexNumber) <= board->hexTemplates.size()) {
            visual = &board->hexTemplates[static_cast<size_t>(hexNumber - 1)];
        }
    } else {
        visual = &board->hex9Bomb;
    }
    if (visual == nullptr || !visual->Valid()) return;
    GameObject* made = engine().Instantiate(*visual, transform());
    // Apppear takes this as its starting scale, so the visual is not seen at full size before it
    // grows.
    made->transform().localScale = Vector3::zero();
    made->transform().localPosition = Vector3::zero();
    StartSequence(Apppear(made));
}

void Hex::DestroyHex() {
    int n = gameObject()->childCount();
    // Stops short of the newest child, so a lone visual is never removed. The loop needs Destroy
    // to leave the child list unshifted while it runs.
    for (int i = 0; i < n - 1; ++i) engine().Destroy(gameObject()->child(i));
}

void Hex::IncreaseHexNumber() {
    hexNumber += 1;
    if (auto* source = GetComponent<engine::AudioSource>()) {
        if (hexNumber == 9) {
            source->PlayOneShot(maxHexSound);
        } else {
            source->Play();
        }
    }
    RefreshHex();
}

void Hex::RefreshHexColor() {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr || hexNumber < 1 || static_cast<size_t>(hexNumber) > board->hexColorTemplates.size()) return;
    GameObject* made = engine().Instantiate(board->hexColorTemplates[static_cast<size_t>(hexNumber - 1)], transform());
    made->transform().localScale = HexScale3();
    made->transform().localPosition = Vector3::zero();
}

void Hex::EnableHexColor() {
    // The colour visual has to be added first: DestroyHex spares the last child, which would
    // otherwise be the old visual.
    RefreshHexColor();
    DestroyHex();
}

void Hex::StartToTargetPos(Vector3 target) { StartSequence(ToTargetPos(target)); }

void Hex::StartDisappear(Vector3 finalPosition) {
    DestroyHex();
    RefreshHexColor();
    // By now the colour visual is last, so this call removes the number visual that the first one
    // spared. If no colour template fits the number, the old visual is still last and flies off
    // instead.
    DestroyHex();
    StartSequence(MoveAndDestroy(finalPosition, 4.0f));
}

void Hex::StartDisappear2(Vector3 finalPosition) { StartSequence(MoveAndDestroy(finalPosition, 7.0f)); }

// Grows a new number visual in from nothing, drawn above its neighbours while it grows.
Sequence Hex::Apppear(engine::Ref<GameObject> hex) {
    if (engine::SpriteRenderer* r = RendererOf(hex.get())) r->sortingOrder = 1;
    Vector3 start = hex ? hex->transform().localScale : Vector3::zero();
    float t = 0.0f;
    while (true) {
        if (!hex || hex->IsDestroying()) co_return;  // the visual was replaced before it finished
        // Tested before the step, so the full-size visual is shown for one frame before the older
        // ones beneath it are removed.
        if (t >= 1.0f) {
            DestroyHex();
            if (engine::SpriteRenderer* r = RendererOf(hex.get())) r->sortingOrder = 0;
            co_return;
        }
        // At 60 frames per second each step adds 0.1, so growing takes about ten frames.
        t += engine::Time::deltaTime() * 6.0f;
        hex->transform().localScale = Vector3::Lerp(start, HexScale3(), std::min(t, 1.0f));
        co_await engine::NextFrame();
    }
}

Sequence Hex::ToTargetPos(Vector3 target) {
    Vector3 start = transform()->position();
    float t = 0.0f;
    while (t < 1.0f) {
        t += engine::Time::deltaTime() * 20.0f;
        // At 60 frames per second t grows by a third per step, so the move takes about three
        // frames. The min makes a long frame land on the target.
        transform()->SetPosition(Vector3::Lerp(start, target, std::min(t, 1.0f)));
        co_await engine::NextFrame();
    }
}

// Flies the tile to `finalPosition` and removes it: rate 4 for a knock-out, 7 into a merge.
Sequence Hex::MoveAndDestroy(Vector3 finalPosition, float rate) {
    Vector3 start = transform()->position();
    float t = 0.0f;
    while (t < 1.0f) {
        // Rate 4 gives a flight of a quarter of a second, and rate 7 one of about 0.14 seconds.
        t += engine::Time::deltaTime() * rate;
        transform()->SetPosition(Vector3::Lerp(start, finalPosition, std::min(t, 1.0f)));
        co_await engine::NextFrame();
    }
    engine().Destroy(gameObject());
}

}  // namespace tazzle
