/*
 * Builds the full text of a small shape for tests to load. ShapeText keeps each block's body as a
 * string field with a working default, and text() splices the fields into one shape whose
 * lod_controls repeats the same distance level lods times. file() passes that text to textShape as
 * UTF-16 units. subObjectText supplies the single sub-object used when subObjects is left empty,
 * and animations() yields a block meant for tail. Nothing is cached, so a test changes fields and
 * then calls text() or file() to get a shape that reflects them.
 */
#pragma once

// Small text shapes written out in full, with the pieces that the tests vary as fields.

#include "shape_fixtures.h"

#include <QString>
#include <string>

namespace fixtures {

// The vertex and primitive strings are inserted as given, so each must already start with its own
// count, as the ShapeText defaults do; only the flags, vertices and primitives vary, and the rest
// of the header is fixed.
inline std::string subObjectText(const std::string& flags, const std::string& vertices,
                                 const std::string& primitives) {
    return "sub_object ( sub_object_header ( " + flags +
           " -1 -1 000001d2 000001c4 geometry_info ( 0 0 0 0 0 0 0 0 0 0 geometry_nodes "
           "( 0 ) geometry_node_map ( 0 ) ) ) vertices ( " +
           vertices + " ) vertex_sets ( 0 ) primitives ( " + primitives + " ) )";
}

struct ShapeText {
    // Every field starts with its entry count, and text() copies the string unchanged, so a test
    // that adds or drops entries must change the count with them.
    std::string shaders = "2 named_shader ( TexDiff ) named_shader ( BlendATexDiff )";
    std::string points = "4 point ( 0 0 0 ) point ( 1 0 0 ) point ( 0 1 0 ) point ( 0 0 5 )";
    std::string uvPoints = "2 uv_point ( 0 0 ) uv_point ( 1 1 )";
    std::string normals = "1 vector ( 0 1 0 )";
    // Node 0 stands 100 along x; node 1, its child, 10 along x.
    std::string matrices = "2 matrix MAIN ( 1 0 0 0 1 0 0 0 1 100 0 0 ) "
                           "matrix CHILD ( 1 0 0 0 1 0 0 0 1 10 0 0 )";
    std::string images = "2 image ( a.ace ) image ( b.ace )";
    std::string textures = "2 texture ( 0 0 0 ff000000 ) texture ( 1 0 0 ff000000 )";
    std::string vtxStates = "2 vtx_state ( 00000000 0 -5 0 00000002 ) "
                            "vtx_state ( 00000000 1 -5 0 00000002 )";
    std::string primStates = "2 prim_state ( 00000000 0 tex_idxs ( 1 1 ) 0 0 0 ) "
                             "prim_state ( 00000000 1 tex_idxs ( 0 ) 0 1 1 )";
    // The first number is the node count; after it, each node's parent, so node 0 is the root (-1)
    // and node 1 hangs from node 0.
    std::string hierarchy = "2 -1 0";
    std::string vertices = "4 vertex ( 00000000 0 0 ffffffff ff000000 vertex_uvs ( 1 0 ) ) "
                           "vertex ( 00000000 1 0 ffffffff ff000000 vertex_uvs ( 1 1 ) ) "
                           "vertex ( 00000000 2 0 ffffffff ff000000 vertex_uvs ( 1 0 ) ) "
                           "vertex ( 00000000 3 0 ffffffff ff000000 vertex_uvs ( 1 1 ) )";
    // A triangle on node 0 (prim state 0) and one on node 1 (prim state 1).
    std::string primitives = "4 prim_state_idx ( 0 ) indexed_trilist ( vertex_idxs ( 3 0 1 2 ) "
                             "normal_idxs ( 1 0 ) flags ( 1 0 ) ) prim_state_idx ( 1 ) "
                             "indexed_trilist ( vertex_idxs ( 3 3 0 1 ) normal_idxs ( 1 0 ) "
                             "flags ( 1 0 ) )";
    std::string subObjectFlags = "00000400";
    int lods = 1;           // copies of the distance level, at 300, 600, ...
    std::string subObjects; // "count sub_object ( ... ) ...", instead of the one above
    std::string tail;       // blocks after lod_controls

    // Rebuilt from the current fields on every call, so edits to vertices or primitives reach
    // text().
    std::string subObject() const { return subObjectText(subObjectFlags, vertices, primitives); }
    std::string text() const {
        std::string levels;
        // Level i gets dlevel_selection 300 × i, so lods = 2 gives ranges 300 and 600; every level
        // shares one hierarchy and one set of sub-objects, and a non-empty subObjects replaces "1
        // " + subObject() and must carry its own count.
        for (int i = 1; i <= lods; ++i)
            levels += " distance_level ( distance_level_header ( dlevel_selection ( " +
                      std::to_string(300 * i) + " ) hierarchy ( " + hierarchy +
                      " ) ) sub_objects ( " +
                      (subObjects.empty() ? "1 " + subObject() : subObjects) + " ) )";
        // The volume is always a sphere at (1, 2, 3) of radius 10, which a test can find and
        // replace in the text. The distance_levels count is lods, matching the loop above, and
        // tail goes after lod_controls, just inside the shape's closing bracket.
        return "shape ( shape_header ( 00000000 00000000 ) volumes ( 1 vol_sphere ( vector ( "
               "1 2 3 ) 10 ) ) shader_names ( " +
               shaders + " ) texture_filter_names ( 1 named_filter_mode ( MipLinear ) ) points ( " +
               points + " ) uv_points ( " + uvPoints + " ) normals ( " + normals +
               " ) sort_vectors ( 0 ) colours ( 0 ) matrices ( " + matrices + " ) images ( " +
               images + " ) textures ( " + textures +
               " ) light_materials ( 0 ) light_model_cfgs ( 0 ) vtx_states ( " + vtxStates +
               " ) prim_states ( " + primStates +
               " ) lod_controls ( 1 lod_control ( distance_levels_header ( 0 ) distance_levels "
               "( " +
               std::to_string(lods) + levels + " ) ) ) " + tail + " )\r\n";
    }
    Bytes file() const {
        const std::string t = text();
        // Each char becomes one UTF-16 unit, which keeps the text intact only because every field
        // here is ASCII.
        return textShape(std::u16string(t.begin(), t.end()));
    }
};

// An animations block of one animation of `frames` frames with the nodes given.
inline std::string animations(int frames, const std::string& nodes, int count) {
    // The second number is fixed at 30, and count is written as given rather than counted from
    // nodes, so it has to match the anim_node entries passed in.
    return "animations ( 1 animation ( " + std::to_string(frames) + " 30 anim_nodes ( " +
           std::to_string(count) + " " + nodes + " ) ) )";
}

} // namespace fixtures
