/*
 * Copies vertex and index arrays into write-only managed device buffers and reads them back into
 * vectors, so the bounding box can work from the buffer bytes alone. Both makers throw Failure
 * when the device refuses, and readBack returns an empty vector for a null buffer.
 */
#include "model/geometry_buffers.h"

#include "errors.h"

namespace orvix::model {

VertexBufferRef makeVertexBuffer(Device& device, std::span<const Vertex> vertices) {
    // A null buffer reads back as an empty vector, so a sub-object with no vertices adds nothing
    // to the bounding box.
    if (vertices.empty()) return nullptr; // the device makes no empty buffers
    const auto bytes = static_cast<UINT>(vertices.size_bytes());
    VertexBufferRef buffer;
    if (FAILED(device.CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kVertexFormat, D3DPOOL_MANAGED,
                                         buffer)) ||
        FAILED(buffer->SetData(0, bytes, vertices.data())))
        fail(ErrorCode::DeviceFailure);
    return buffer;
}

IndexBufferRef makeIndexBuffer(Device& device, std::span<const std::uint16_t> indices) {
    const auto bytes = static_cast<UINT>(indices.size_bytes());
    IndexBufferRef buffer;
    if (FAILED(device.CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                        buffer)) ||
        FAILED(buffer->SetData(0, bytes, indices.data())))
        fail(ErrorCode::DeviceFailure);
    return buffer;
}

std::vector<Vertex> readBack(const VertexBufferRef& buffer) {
    if (!buffer) return {};
    // The byte length is divided by the 32-byte vertex size, rounding down: a 100-byte buffer
    // gives 3 vertices, and its last 4 bytes are not read.
    std::vector<Vertex> out(buffer->Length() / sizeof(Vertex));
    buffer->GetData(0, static_cast<UINT>(out.size() * sizeof(Vertex)), out.data());
    return out;
}

std::vector<std::uint16_t> readBack(const IndexBufferRef& buffer) {
    if (!buffer) return {};
    // Each index is 2 bytes (16-bit indices), so a 12-byte buffer gives 6 indices.
    std::vector<std::uint16_t> out(buffer->Length() / 2);
    buffer->GetData(0, static_cast<UINT>(out.size() * 2), out.data());
    return out;
}

} // namespace orvix::model
