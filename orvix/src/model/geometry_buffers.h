#pragma once

#include "orvix/Device.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvix::model {

// One vertex in vertex format 0x112: position, normal, one 2D texture coordinate; 32 bytes.
struct Vertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 32);
constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1; // 0x112

// The geometry lives only in the device's managed buffers, which keep their bytes in
// memory: the bounding box reads it back from there, with or without a display.
using VertexBufferRef = VertexBufferPtr;
using IndexBufferRef = IndexBufferPtr;

// Both throw Failure when the device refuses.
VertexBufferRef makeVertexBuffer(Device& device, std::span<const Vertex> vertices);
IndexBufferRef makeIndexBuffer(Device& device, std::span<const std::uint16_t> indices);

std::vector<Vertex> readBack(const VertexBufferRef& buffer);
std::vector<std::uint16_t> readBack(const IndexBufferRef& buffer);

} // namespace orvix::model
