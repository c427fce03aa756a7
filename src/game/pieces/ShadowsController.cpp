/*
 * Shows where the tiles of a dragged piece would come to rest. Start builds a pool of hidden
 * shadows from the tile numbers, and HexGroupControl then calls PlaceShadows or DisableShadows
 * during the drag. The shadows are reused rather than created anew, and matched to tiles by
 * number. IsPlaced is only a working mark within one PlaceShadows pass.
 */
#include "game/pieces/ShadowsController.h"

#include <cmath>

#include "engine/Engine.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/HexShadow.h"

namespace tazzle {

using engine::GameObject;
using engine::Vector3;

void ShadowsController::Awake() {
    if (GameObject* board = engine().Find("HexGridManager")) hexGridManager = board->GetComponent<HexGridManager>();
}

void ShadowsController::Start() { CreateHexShadows(); }

void ShadowsController::CreateHexShadows() {
    hexShadows.clear();
    HexGridManager* board = hexGridManager.get();
    GameObject* container = hexs.get();
    if (board == nullptr || container == nullptr) return;
    for (int i = 0; i < container->childCount(); ++i) {
        Hex* hex = container->child(i)->GetComponent<Hex>();
        int n = hex != nullptr ? hex->HexNumber() : 0;
        // Templates are stored from index 0, so number 3 uses entry 2. A number without a template
        // leaves an empty Ref, which the other loops skip.
        if (n < 1 || static_cast<size_t>(n) > board->hexShadowTemplates.size()) {
            hexShadows.emplace_back();
            continue;
        }
        GameObject* shadow = engine().Instantiate(board->hexShadowTemplates[static_cast<size_t>(n - 1)], transform());
        shadow->transform().localScale = {Hex::hexScale.x, Hex::hexScale.y, 0.0f};
        shadow->SetActive(false);
        hexShadows.emplace_back(shadow->GetComponent<HexShadow>());
    }
}

HexShadow* ShadowsController::FindNotPlacedHexShadow(int hexNumber) const {
    for (const auto& ref : hexShadows) {
        HexShadow* s = ref.get();
        // The placed check lets tiles share a number: with two 5s in a piece, the first takes one
        // shadow and the second takes the other.
        if (s != nullptr && s->hexNumber == hexNumber && !s->IsPlaced()) return s;
    }
    return nullptr;
}

void ShadowsController::ResetPlaced() {
    for (const auto& ref : hexShadows) {
        if (HexShadow* s = ref.get()) s->IsPlaced(false);
    }
}

void ShadowsController::PlaceShadows() {
    HexGroup* group = hexGroup.get();
    HexGridManager* board = hexGridManager.get();
    if (group == nullptr || board == nullptr) return;
    // Going from the highest tile down matters, because each shadow is pushed below those already
    // placed in its column.
    for (const auto& ref : group->orderedChildren) {
        Hex* hex = ref.get();
        if (hex == nullptr) continue;
        HexShadow* s = FindNotPlacedHexShadow(hex->HexNumber());
        if (s == nullptr) continue;
        s->IsPlaced(true);
        s->gameObject()->SetActive(true);
        int x = HexGroup::GetNearestHexGridPosition(hex->transform()->position().xy()).x;
        int r = HexGridManager::GetStartRowByColumn(x);
        while (r >= 0 && board->GetHex(x, r) != nullptr) r -= 2;
        Vector3 p{static_cast<float>(x) * HexGridManager::xStep, static_cast<float>(r) * HexGridManager::yStepHalf, 0.0f};
        s->transform()->SetPosition(p);
        int higher = 0;
        for (const auto& otherRef : hexShadows) {
            HexShadow* other = otherRef.get();
            // Shadows not yet placed in this pass still stand where an earlier pass left them, so
            // they must not count. The second tile in a column finds one placed shadow and goes
            // one yStep lower.
            if (other == nullptr || other == s || !other->IsPlaced()) continue;
            if (std::abs(other->transform()->position().x - p.x) < 0.1f) ++higher;
        }
        s->transform()->SetPosition(p - Vector3(0.0f, static_cast<float>(higher) * HexGridManager::yStep, 0.0f));
    }
    // Without this the next call would find no free shadow and the marks would stay where they
    // are.
    ResetPlaced();
}

void ShadowsController::DisableShadows() {
    for (const auto& ref : hexShadows) {
        if (HexShadow* s = ref.get()) s->gameObject()->SetActive(false);
    }
}

}  // namespace tazzle
