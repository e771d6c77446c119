#pragma once

#include "model/model_data.h"

namespace orvix::model {

// The matrix of node n at an animation time: the static matrix, with the node's position
// and rotation keys applied when animTime is 0 or more, the model has frames and the node
// is not one that waits for a trigger. n must be a valid matrix index.
D3DMATRIX local(const ModelData& m, std::size_t n, float animTime);

// The placement of node n in LOD `lod`: local(n), then each parent's local up the chain.
// Node 0 enters only when it is n itself; the walk stops after as many steps as there are
// nodes, so a hierarchy with a loop cannot hang it.
D3DMATRIX nodeMatrix(const ModelData& m, const Lod& lod, std::size_t n, float animTime);

} // namespace orvix::model
