#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace orvix::model {

// One vertex as the device takes it in vertex format 0x112: position, normal, one 2D
// texture coordinate; 32 bytes.
struct Vertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 32);

// The model's buffers. They hold their bytes in memory so that the bounding box reads them
// back and a model loads and answers its queries without any display.
struct VertexBuffer {
    std::vector<Vertex> vertices;
};
struct IndexBuffer {
    std::vector<std::uint16_t> indices;
};
using VertexBufferRef = std::shared_ptr<VertexBuffer>;
using IndexBufferRef = std::shared_ptr<IndexBuffer>;

inline VertexBufferRef makeVertexBuffer(std::vector<Vertex> vertices) {
    return std::make_shared<VertexBuffer>(VertexBuffer{std::move(vertices)});
}
inline IndexBufferRef makeIndexBuffer(std::vector<std::uint16_t> indices) {
    return std::make_shared<IndexBuffer>(IndexBuffer{std::move(indices)});
}
inline std::span<const Vertex> readBack(const VertexBufferRef& b) {
    return b ? std::span<const Vertex>(b->vertices) : std::span<const Vertex>();
}
inline std::span<const std::uint16_t> readBack(const IndexBufferRef& b) {
    return b ? std::span<const std::uint16_t>(b->indices) : std::span<const std::uint16_t>();
}

} // namespace orvix::model
