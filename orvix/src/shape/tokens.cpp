/*
 * Maps the numeric ids of shape text tokens to their names and back. kTokens pairs each id with
 * its lowercase name, and tokenName finds a name by scanning it. lookupToken finds a word's id
 * through a per-letter index of the same entries, built on first use. A word matches a name when
 * both have the same length and agree unit for unit once ASCII capitals are lowered. A miss gives
 * an empty name or id 0, which no entry carries.
 */
#include "shape/tokens.h"

#include <array>
#include <vector>

namespace orvix::shape {

// There are 134 entries: ids 1 to 131 in order, then 249 to 251, so ids 132 to 248 have no name.
// Each name begins with a lowercase letter a to z, which LetterIndex turns into a bucket number by
// subtracting 'a'.
const TokenName kTokens[134] = {{1, "comment"},
                                {2, "point"},
                                {3, "vector"},
                                {4, "quat"},
                                {5, "normals"},
                                {6, "normal_idxs"},
                                {7, "points"},
                                {8, "uv_point"},
                                {9, "uv_points"},
                                {10, "colour"},
                                {11, "colours"},
                                {12, "packed_colour"},
                                {13, "image"},
                                {14, "images"},
                                {15, "texture"},
                                {16, "textures"},
                                {17, "light_material"},
                                {18, "light_materials"},
                                {19, "linear_key"},
                                {20, "tcb_key"},
                                {21, "linear_pos"},
                                {22, "tcb_pos"},
                                {23, "slerp_rot"},
                                {24, "tcb_rot"},
                                {25, "controllers"},
                                {26, "anim_node"},
                                {27, "anim_nodes"},
                                {28, "animation"},
                                {29, "animations"},
                                {30, "anim"},
                                {31, "lod_controls"},
                                {32, "lod_control"},
                                {33, "distance_levels_header"},
                                {34, "distance_level_header"},
                                {35, "dlevel_selection"},
                                {36, "distance_levels"},
                                {37, "distance_level"},
                                {38, "sub_objects"},
                                {39, "sub_object"},
                                {40, "sub_object_header"},
                                {41, "geometry_info"},
                                {42, "geometry_nodes"},
                                {43, "geometry_node"},
                                {44, "geometry_node_map"},
                                {45, "cullable_prims"},
                                {46, "vtx_state"},
                                {47, "vtx_states"},
                                {48, "vertex"},
                                {49, "vertex_uvs"},
                                {50, "vertices"},
                                {51, "vertex_set"},
                                {52, "vertex_sets"},
                                {53, "primitives"},
                                {54, "prim_state"},
                                {55, "prim_states"},
                                {56, "prim_state_idx"},
                                {57, "indexed_point_list"},
                                {58, "point_list"},
                                {59, "indexed_line_list"},
                                {60, "indexed_trilist"},
                                {61, "tex_idxs"},
                                {62, "tri"},
                                {63, "vertex_idxs"},
                                {64, "flags"},
                                {65, "matrix"},
                                {66, "matrices"},
                                {67, "hierarchy"},
                                {68, "volumes"},
                                {69, "vol_sphere"},
                                {70, "shape_header"},
                                {71, "shape"},
                                {72, "shader_names"},
                                {73, "shader_name"},
                                {74, "texture_filter_names"},
                                {75, "texture_filter_name"},
                                {76, "sort_vectors"},
                                {77, "uvop_arg_sets"},
                                {78, "uvop_arg_set"},
                                {79, "light_model_cfgs"},
                                {80, "light_model_cfg"},
                                {81, "uv_ops"},
                                {82, "uvop_copy"},
                                {83, "uv_op_share"},
                                {84, "uv_op_copy"},
                                {85, "uv_op_uniformscale"},
                                {86, "uv_op_user_uninformscale"},
                                {87, "uv_op_nonuniformscale"},
                                {88, "uv_op_user_nonuninformscale"},
                                {89, "uv_op_transform"},
                                {90, "uv_op_user_transform"},
                                {91, "uv_op_reflectxy"},
                                {92, "uv_op_reflectmap"},
                                {93, "uv_op_reflectmapfull"},
                                {94, "uv_op_spheremap"},
                                {95, "uv_op_spheremapfull"},
                                {96, "uv_op_specularmap"},
                                {97, "uv_op_embossbump"},
                                {98, "user_uv_args"},
                                {99, "io_dev"},
                                {100, "io_map"},
                                {101, "sguid"},
                                {102, "dlev_cfg_table"},
                                {103, "dlev_cfg"},
                                {104, "subobject_shaders"},
                                {105, "subobject_light_cfgs"},
                                {106, "shape_named_data"},
                                {107, "shape_named_data_header"},
                                {108, "shape_named_geometry"},
                                {109, "shape_geom_ref"},
                                {110, "material_palette"},
                                {111, "blend_config"},
                                {112, "blend_config_header"},
                                {113, "filtermode_cfgs"},
                                {114, "filter_mode_cfg"},
                                {115, "blend_mode_cfgs"},
                                {116, "blend_mode_cfg"},
                                {117, "texture_stage_progs"},
                                {118, "texture_stage_prog"},
                                {119, "blend_mode_cfg_refs"},
                                {120, "shader_cfgs"},
                                {121, "shader_cfg"},
                                {122, "texture_slots"},
                                {123, "texture_slot"},
                                {124, "named_filter_modes"},
                                {125, "named_filter_mode"},
                                {126, "filtermode_cfg_refs"},
                                {127, "filtermode_cfg_ref"},
                                {128, "named_shaders"},
                                {129, "named_shader"},
                                {130, "shader_cfg_refs"},
                                {131, "shader_cfg_ref"},
                                {249, "uv_op_diffusemap"},
                                {250, "world_fog_start_distance"},
                                {251, "terrain_water_height_offset"}};

namespace {

// For each letter a to z, the ids of the names that begin with it, in id order: a lookup
// compares only the names that share the word's first letter.
struct LetterIndex {
    // Bucket 0 is a and bucket 25 is z. The pointers refer into kTokens, which lives for the whole
    // program.
    std::array<std::vector<const TokenName*>, 26> byLetter;
    LetterIndex() {
        // Walking kTokens in order fills each bucket in ascending id, because the table lists ids
        // ascending.
        for (const TokenName& t : kTokens)
            byLetter[static_cast<std::size_t>(t.name[0] - 'a')].push_back(&t);
    }
};

// Built on the first call and then kept. The language runs the initialization of a function-local
// static only once, even when several threads call at the same time.
const LetterIndex& letterIndex() {
    static const LetterIndex index;
    return index;
}

// Only the ASCII capitals move, by the 32 between 'A' and 'a'. Every other unit, non-ASCII letters
// included, stays as it is and so can only match itself.
constexpr char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

} // namespace

// A linear scan of the 134 entries. An id without an entry, such as 0 or 132, gives an empty view.
std::string_view tokenName(std::uint16_t id) {
    for (const TokenName& t : kTokens)
        if (t.id == id) return t.name;
    return {};
}

// Example: "Tri" with length 3 lowers its first unit to 't' and walks the t bucket. texture,
// textures, tcb_key, tcb_pos, tcb_rot and tex_idxs differ in length; tri has length 3 and agrees
// unit for unit, so 62 is returned.
std::uint16_t lookupToken(const char16_t* word, std::size_t length) {
    // An empty word has no first unit to read.
    if (length == 0) return 0;
    const char16_t first = lower(word[0]);
    // A word that starts with a digit, punctuation or a unit beyond ASCII would index past the 26
    // buckets. No name starts that way, so such a word is no token.
    if (first < u'a' || first > u'z') return 0;
    for (const TokenName* t : letterIndex().byLetter[static_cast<std::size_t>(first - u'a')]) {
        // The lengths must agree first, and this also keeps the unit loop within the name.
        if (t->name.size() != length) continue;
        // Position 0 already agrees, since the bucket was chosen by it.
        std::size_t i = 1;
        // Stops at the first unit that differs after lowering. The name's chars are widened to
        // char16_t for the comparison.
        while (i < length && lower(word[i]) == static_cast<char16_t>(t->name[i]))
            ++i;
        // A full match. The first one in id order is returned.
        if (i == length) return t->id;
    }
    // 0 stands for an unknown word because no entry has that id.
    return 0;
}

} // namespace orvix::shape
