#include "game/scoring/CoinManager.h"

#include "engine/PlayerPrefs.h"

namespace tazzle {

int CoinManager::Coin() const {
    if (!engine::PlayerPrefs::HasKey(PrefsCoin)) engine::PlayerPrefs::SetInt(PrefsCoin, DefaultCoin);
    return engine::PlayerPrefs::GetInt(PrefsCoin, DefaultCoin);
}

}  // namespace tazzle
