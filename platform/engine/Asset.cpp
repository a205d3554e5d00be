/*
 * Puts assets into the world's list and takes them out again, each asset knowing its own slot so
 * that removal needs no search. A removed asset expires at once, but its memory moves to
 * m_deadAssets.
 */
#include "platform/engine/Asset.h"

#include "platform/engine/World.h"

namespace Engine {

void Asset::Adopt(std::unique_ptr<Asset> asset) {
    detail::World::Get().AdoptAsset(std::move(asset));
}

std::size_t Asset::count() {
    return detail::World::Get().assetCount();
}

namespace detail {

void World::AdoptAsset(std::unique_ptr<Asset> asset) {
    asset->m_index = m_assets.size();
    m_assets.push_back(std::move(asset));
}

void World::DestroyAssetNow(Asset& asset) {
    // The slot must hold this very asset, or another one would be freed.
    if (!asset.IsAlive() || asset.m_index >= m_assets.size() ||
        m_assets[asset.m_index].get() != &asset) {
        return;
    }
    Scope scope;
    // Order among assets means nothing: the last one takes the freed slot.
    std::unique_ptr<Asset> owned = std::move(m_assets[asset.m_index]);
    // With A, B, C, destroying A moves C to slot 0 and updates its index.
    if (asset.m_index + 1 != m_assets.size()) {
        m_assets[asset.m_index] = std::move(m_assets.back());
        m_assets[asset.m_index]->m_index = asset.m_index;
    }
    m_assets.pop_back();
    asset.Expire();
    m_deadAssets.push_back(std::move(owned));
}

void World::DestroyAllAssets() {
    Scope scope;
    while (!m_assets.empty())
        DestroyAssetNow(*m_assets.back());
}

}  // namespace detail

}  // namespace Engine
