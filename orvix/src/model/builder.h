#pragma once

#include "model/model_data.h"

#include <cstdint>
#include <functional>
#include <span>

namespace orvix::model {

// Loads the texture of one image for the slot that first uses it, filling the image's format
// and size in `info`; nothing when it cannot.
using TextureLoader = std::function<TextureRef(const QString& imageName, TexInfo& info)>;

// Builds a model from a block stream (the 16 bytes of header text, then the shape block),
// walking its blocks by position in the order the simulator writes them. Throws Failure
// on an index outside its table, a count larger than its block, or a stream that ends
// early; nothing is allocated from a count before it has been checked.
// The vertex and index buffers are made on `device`.
ModelData buildModel(std::span<const std::uint8_t> stream, Device& device,
                     const TextureLoader& loadTexture);

} // namespace orvix::model
