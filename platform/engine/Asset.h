#pragma once

#include "platform/engine/Object.h"

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Engine {

namespace detail {
class World;
}

// Base of what the engine holds outside any scene: textures, sprites, audio
// clips. Made only through Create, which hands it to the engine; hold Ref<T>
// to point at one. GameObject::Destroy frees it at the end of the frame
// (handles keep reading it until then), DestroyImmediate at once (its memory
// once the outermost engine call returns, as for objects); handles then read
// null. An engine reset frees every asset.
class Asset : public Object {
public:
    // A new T (deriving from Asset) built from args, owned by the engine.
    // T's constructor may be private if T befriends Asset.
    template <class T, class... A>
    static T* Create(A&&... args) {
        static_assert(std::is_base_of_v<Asset, T>, "Asset::Create<T>: T must derive from Asset");
        T* raw = new T(std::forward<A>(args)...);
        Adopt(std::unique_ptr<Asset>(raw));
        return raw;
    }

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // Destroy() was called and the end of the frame has not come yet.
    bool IsPendingDestroy() const { return m_destroyQueued; }

    // Assets alive now.
    static std::size_t count();

protected:
    Asset() = default;

private:
    friend class detail::World;
    static void Adopt(std::unique_ptr<Asset> asset);

    std::string m_name;
    bool m_destroyQueued = false;
    std::size_t m_index = 0;  // slot in the engine's list
};

}  // namespace Engine
