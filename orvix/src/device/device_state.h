#pragma once

// What the device remembers between calls, and what a state block holds.

#include "orvix/Device.h"

#include <array>
#include <utility>
#include <vector>

namespace orvix::detail {

constexpr DWORD kStages = 8;
constexpr DWORD kLights = 8;

struct StreamSource {
    VertexBufferPtr buffer;
    UINT stride = 0;
};
struct IndexSource {
    IndexBufferPtr buffer;
    UINT baseVertex = 0;
};

struct DeviceState {
    std::array<DWORD, D3DRS_MAX> rs{};
    std::array<std::array<DWORD, D3DTSS_MAX>, kStages> tss{};
    D3DMATRIX world = identityMatrix(), view = identityMatrix(), projection = identityMatrix();
    D3DMATERIAL8 material;
    std::array<D3DLIGHT8, kLights> lights{};
    std::array<bool, kLights> lightOn{};
    D3DVIEWPORT8 viewport;
    DWORD fvf = 0;
    StreamSource stream;
    IndexSource indices;
    std::array<TexturePtr, kStages> textures;

    // Direct3D's values after creation and after every reset.
    void setDefaults(bool depthBuffer, UINT width, UINT height);
};

// Recorded changes, each kept once with its last value; applying replays them in any order
// since no two of them touch the same state.
struct StateBlock {
    std::vector<std::pair<DWORD, DWORD>> rs;
    std::vector<std::pair<DWORD, DWORD>> tss; // key: stage << 16 | type
    std::vector<std::pair<DWORD, D3DMATRIX>> transforms;
    std::optional<D3DMATERIAL8> material;
    std::vector<std::pair<DWORD, D3DLIGHT8>> lights;
    std::vector<std::pair<DWORD, bool>> lightEnables;
    std::optional<D3DVIEWPORT8> viewport;
    std::optional<DWORD> fvf;
    std::optional<StreamSource> stream;
    std::optional<IndexSource> indices;
    std::vector<std::pair<DWORD, TexturePtr>> textures;
};

template <class K, class V> void putValue(std::vector<std::pair<K, V>>& list, K key, V value) {
    for (auto& entry : list)
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    list.emplace_back(key, std::move(value));
}

} // namespace orvix::detail
