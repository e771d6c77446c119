/*
 * Holds, for each token id of a shape block, the list of item codes that says how the block's
 * contents are laid out, and answers lookups by id through grammarOf. Each row is a constant array
 * mixing scalar kinds, nested block ids and the OPT, LIST and OR markers that shape how the rest
 * of the row is read. makeTable points the entries of a fixed-size array at these rows at compile
 * time, several ids sharing one row where their contents agree. Nothing is built or changed at run
 * time, so lookups need no set-up and share no mutable state.
 */
#include "shape/grammar.h"

#include "shape/tokens.h"

#include <array>

namespace orvix::shape {

namespace {

using namespace token;
// Short aliases for the item codes, so each row reads as a sequence of items; rows mix them freely
// with token ids, which stay below 512.
constexpr std::uint16_t H = item::hex;
constexpr std::uint16_t I = item::integer;
constexpr std::uint16_t F = item::real;
constexpr std::uint16_t S = item::string;
constexpr std::uint16_t OPT = item::optional;
constexpr std::uint16_t LIST = item::list;
constexpr std::uint16_t OR = item::alternative;

// The blocks named in a grammar are the ones the simulator writes there; the text may name
// others, since only the kind of each item counts when compiling.
constexpr std::uint16_t g_shape[] = {shape_header,    volumes,
                                     shader_names,    texture_filter_names,
                                     points,          uv_points,
                                     normals,         sort_vectors,
                                     colours,         matrices,
                                     images,          textures,
                                     light_materials, light_model_cfgs,
                                     vtx_states,      prim_states,
                                     lod_controls,    OPT,
                                     animations,      OPT,
                                     shape_named_data};
// One hex value; the OPT lets the text end the block there or go on to a second hex value.
constexpr std::uint16_t g_shape_header[] = {H, OPT, H};
// An integer, then any number of vol_sphere blocks: after LIST, the single code that follows is
// the kind of every remaining item.
constexpr std::uint16_t g_volumes[] = {I, LIST, vol_sphere};
constexpr std::uint16_t g_vol_sphere[] = {vector, F};
constexpr std::uint16_t g_shader_names[] = {I, LIST, named_shader};
// Shared by named_shader, named_filter_mode and image, whose contents are one string.
constexpr std::uint16_t g_string[] = {S};
constexpr std::uint16_t g_texture_filter_names[] = {I, LIST, named_filter_mode};
constexpr std::uint16_t g_points[] = {I, LIST, point};
constexpr std::uint16_t g_three_floats[] = {F, F, F};
constexpr std::uint16_t g_uv_points[] = {I, LIST, uv_point};
constexpr std::uint16_t g_uv_point[] = {F, F};
constexpr std::uint16_t g_vectors[] = {I, LIST, vector};
constexpr std::uint16_t g_colours[] = {I, LIST, colour};
constexpr std::uint16_t g_colour[] = {F, F, F, F};
constexpr std::uint16_t g_matrices[] = {I, LIST, matrix};
constexpr std::uint16_t g_matrix[] = {F, F, F, F, F, F, F, F, F, F, F, F};
constexpr std::uint16_t g_images[] = {I, LIST, image};
constexpr std::uint16_t g_textures[] = {I, LIST, texture};
// The OPT before the last item lets a texture stop after its float, so the hex value may be
// absent.
constexpr std::uint16_t g_texture[] = {I, I, F, OPT, H};
constexpr std::uint16_t g_light_materials[] = {I, LIST, light_material};
constexpr std::uint16_t g_light_material[] = {H, I, I, I, I, F};
constexpr std::uint16_t g_light_model_cfgs[] = {I, LIST, light_model_cfg};
constexpr std::uint16_t g_light_model_cfg[] = {H, uv_ops};
// After LIST, the blocks joined by OR are the alternatives each remaining item may take, so a
// uv_ops block is an integer followed by any mix of these fifteen operation blocks.
constexpr std::uint16_t g_uv_ops[] = {I,
                                      LIST,
                                      uv_op_share,
                                      OR,
                                      uv_op_copy,
                                      OR,
                                      uvop_copy,
                                      OR,
                                      uv_op_uniformscale,
                                      OR,
                                      uv_op_user_uninformscale,
                                      OR,
                                      uv_op_nonuniformscale,
                                      OR,
                                      uv_op_user_nonuninformscale,
                                      OR,
                                      uv_op_transform,
                                      OR,
                                      uv_op_user_transform,
                                      OR,
                                      uv_op_reflectmap,
                                      OR,
                                      uv_op_reflectmapfull,
                                      OR,
                                      uv_op_spheremap,
                                      OR,
                                      uv_op_spheremapfull,
                                      OR,
                                      uv_op_specularmap,
                                      OR,
                                      uv_op_embossbump};
constexpr std::uint16_t g_one_int[] = {I};
constexpr std::uint16_t g_two_ints[] = {I, I};
constexpr std::uint16_t g_three_ints[] = {I, I, I};
constexpr std::uint16_t g_five_ints[] = {I, I, I, I, I};
constexpr std::uint16_t g_uv_op_uniformscale[] = {I, I, F};
// Shared by the three user uv operations: two integers, then a nested user_uv_args block.
constexpr std::uint16_t g_uv_op_user[] = {I, I, user_uv_args};
constexpr std::uint16_t g_uv_op_nonuniformscale[] = {I, I, F, F};
constexpr std::uint16_t g_uv_op_transform[] = {I, I, F, F, F, F, F, F};
constexpr std::uint16_t g_vtx_states[] = {I, LIST, vtx_state};
constexpr std::uint16_t g_vtx_state[] = {H, I, I, I, H, OPT, I};
constexpr std::uint16_t g_prim_states[] = {I, LIST, prim_state};
// Each OPT opens a point where the text may end, so a prim_state holds five, six, seven or eight
// items.
constexpr std::uint16_t g_prim_state[] = {H, I, tex_idxs, F, I, OPT, I, OPT, I, OPT, I};
// An integer followed by integers: the row behind tex_idxs, hierarchy, geometry_node_map,
// subobject_shaders, subobject_light_cfgs, vertex_uvs, vertex_idxs and normal_idxs.
constexpr std::uint16_t g_int_list[] = {I, LIST, I};
constexpr std::uint16_t g_lod_controls[] = {I, LIST, lod_control};
// Made only of nested blocks, with no scalar items of its own.
constexpr std::uint16_t g_lod_control[] = {distance_levels_header, distance_levels};
constexpr std::uint16_t g_distance_levels_header[] = {I, OPT, F};
constexpr std::uint16_t g_distance_levels[] = {I, LIST, distance_level};
constexpr std::uint16_t g_distance_level[] = {distance_level_header, sub_objects};
constexpr std::uint16_t g_distance_level_header[] = {dlevel_selection, hierarchy};
constexpr std::uint16_t g_one_float[] = {F};
constexpr std::uint16_t g_sub_objects[] = {I, LIST, sub_object};
constexpr std::uint16_t g_sub_object[] = {sub_object_header, vertices, vertex_sets, primitives};
// Five scalars and a geometry_info block are required; the three OPT markers let the text stop
// before subobject_shaders, before subobject_light_cfgs or before the final integer.
constexpr std::uint16_t g_sub_object_header[] = {
    H, I, I, H, H, geometry_info, OPT, subobject_shaders, OPT, subobject_light_cfgs, OPT, I};
constexpr std::uint16_t g_geometry_info[] = {
    I, I, I, I, I, I, I, I, I, I, geometry_nodes, geometry_node_map};
constexpr std::uint16_t g_geometry_nodes[] = {I, LIST, geometry_node};
constexpr std::uint16_t g_geometry_node[] = {I, I, I, I, I, cullable_prims};
constexpr std::uint16_t g_vertices[] = {I, LIST, vertex};
constexpr std::uint16_t g_vertex[] = {H, I, I, H, H, vertex_uvs, OPT, F};
constexpr std::uint16_t g_vertex_sets[] = {I, LIST, vertex_set};
// Each item after the leading integer is one of four primitive kinds, in whatever order the text
// gives them.
constexpr std::uint16_t g_primitives[] = {
    I, LIST, prim_state_idx, OR, indexed_trilist, OR, indexed_line_list, OR, point_list};
constexpr std::uint16_t g_indexed_trilist[] = {vertex_idxs, normal_idxs, flags};
constexpr std::uint16_t g_indexed_line_list[] = {vertex_idxs};
// LIST may be followed by a scalar code too: here every remaining item is a hex value.
constexpr std::uint16_t g_flags[] = {I, LIST, H};
constexpr std::uint16_t g_animations[] = {I, LIST, animation};
constexpr std::uint16_t g_animation[] = {I, I, anim_nodes};
constexpr std::uint16_t g_anim_nodes[] = {I, LIST, anim_node};
constexpr std::uint16_t g_anim_node[] = {controllers};
constexpr std::uint16_t g_controllers[] = {I, LIST, tcb_rot, OR, tcb_pos, OR, linear_pos};
// Alternatives may also follow LIST in a nested row: each item of a tcb_rot is either a tcb_key or
// a slerp_rot block.
constexpr std::uint16_t g_tcb_rot[] = {I, LIST, tcb_key, OR, slerp_rot};
constexpr std::uint16_t g_tcb_pos[] = {I, LIST, tcb_key};
constexpr std::uint16_t g_linear_pos[] = {I, LIST, linear_key};
constexpr std::uint16_t g_linear_key[] = {I, F, F, F};
constexpr std::uint16_t g_tcb_key[] = {I, F, F, F, F, F, F, F, F, F};
constexpr std::uint16_t g_slerp_rot[] = {I, F, F, F, F};
constexpr std::uint16_t g_shape_named_data[] = {shape_named_data_header, shape_named_geometry};
// A string comes before the integer, so LIST need not follow the first item.
constexpr std::uint16_t g_shape_named_geometry[] = {S, I, LIST, shape_geom_ref};

// Size of the lookup table: every token id given a row in makeTable must be below this, and
// grammarOf treats any id at or above it as having no grammar.
constexpr std::size_t kIds = 252;

// Runs at compile time; the value-initialised array leaves each id not named below as an empty
// span, which is how grammarOf reports a block without a grammar.
constexpr std::array<std::span<const std::uint16_t>, kIds> makeTable() {
    std::array<std::span<const std::uint16_t>, kIds> t{};
    t[shape] = g_shape;
    t[shape_header] = g_shape_header;
    t[volumes] = g_volumes;
    t[vol_sphere] = g_vol_sphere;
    t[shader_names] = g_shader_names;
    t[named_shader] = g_string;
    t[texture_filter_names] = g_texture_filter_names;
    t[named_filter_mode] = g_string;
    t[points] = g_points;
    t[point] = g_three_floats;
    t[uv_points] = g_uv_points;
    t[uv_point] = g_uv_point;
    t[normals] = g_vectors;
    t[sort_vectors] = g_vectors;
    t[vector] = g_three_floats;
    t[colours] = g_colours;
    t[colour] = g_colour;
    t[matrices] = g_matrices;
    t[matrix] = g_matrix;
    t[images] = g_images;
    t[image] = g_string;
    t[textures] = g_textures;
    t[texture] = g_texture;
    t[light_materials] = g_light_materials;
    t[light_material] = g_light_material;
    t[light_model_cfgs] = g_light_model_cfgs;
    t[light_model_cfg] = g_light_model_cfg;
    t[uv_ops] = g_uv_ops;
    // uvop_copy takes one integer while uv_op_copy takes two; the two ids are distinct and each
    // keeps its own row.
    t[uvop_copy] = g_one_int;
    t[uv_op_share] = g_two_ints;
    t[uv_op_copy] = g_two_ints;
    t[uv_op_uniformscale] = g_uv_op_uniformscale;
    t[uv_op_user_uninformscale] = g_uv_op_user;
    t[uv_op_nonuniformscale] = g_uv_op_nonuniformscale;
    t[uv_op_user_nonuninformscale] = g_uv_op_user;
    t[uv_op_transform] = g_uv_op_transform;
    t[uv_op_user_transform] = g_uv_op_user;
    t[uv_op_reflectmap] = g_one_int;
    t[uv_op_reflectmapfull] = g_one_int;
    t[uv_op_spheremap] = g_one_int;
    t[uv_op_spheremapfull] = g_one_int;
    t[uv_op_specularmap] = g_one_int;
    // uv_op_embossbump reuses the uniform-scale row: two integers and a float.
    t[uv_op_embossbump] = g_uv_op_uniformscale;
    t[vtx_states] = g_vtx_states;
    t[vtx_state] = g_vtx_state;
    t[prim_states] = g_prim_states;
    t[prim_state] = g_prim_state;
    t[tex_idxs] = g_int_list;
    t[lod_controls] = g_lod_controls;
    t[lod_control] = g_lod_control;
    t[distance_levels_header] = g_distance_levels_header;
    t[distance_levels] = g_distance_levels;
    t[distance_level] = g_distance_level;
    t[distance_level_header] = g_distance_level_header;
    t[dlevel_selection] = g_one_float;
    t[hierarchy] = g_int_list;
    t[sub_objects] = g_sub_objects;
    t[sub_object] = g_sub_object;
    t[sub_object_header] = g_sub_object_header;
    t[geometry_info] = g_geometry_info;
    t[geometry_nodes] = g_geometry_nodes;
    t[geometry_node] = g_geometry_node;
    t[cullable_prims] = g_three_ints;
    t[geometry_node_map] = g_int_list;
    t[subobject_shaders] = g_int_list;
    t[subobject_light_cfgs] = g_int_list;
    t[vertices] = g_vertices;
    t[vertex] = g_vertex;
    t[vertex_uvs] = g_int_list;
    t[vertex_sets] = g_vertex_sets;
    t[vertex_set] = g_three_ints;
    t[primitives] = g_primitives;
    t[prim_state_idx] = g_one_int;
    t[indexed_trilist] = g_indexed_trilist;
    t[indexed_line_list] = g_indexed_line_list;
    t[point_list] = g_two_ints;
    t[vertex_idxs] = g_int_list;
    t[normal_idxs] = g_int_list;
    t[flags] = g_flags;
    t[animations] = g_animations;
    t[animation] = g_animation;
    t[anim_nodes] = g_anim_nodes;
    t[anim_node] = g_anim_node;
    t[controllers] = g_controllers;
    t[tcb_rot] = g_tcb_rot;
    t[tcb_pos] = g_tcb_pos;
    t[linear_pos] = g_linear_pos;
    t[linear_key] = g_linear_key;
    t[tcb_key] = g_tcb_key;
    t[slerp_rot] = g_slerp_rot;
    t[shape_named_data] = g_shape_named_data;
    t[shape_named_data_header] = g_one_int;
    t[shape_named_geometry] = g_shape_named_geometry;
    t[shape_geom_ref] = g_five_ints;
    return t;
}

// constexpr, so the table is constant-initialised and ready before any code can call grammarOf.
constexpr auto kGrammar = makeTable();

} // namespace

// The id is bounds-checked before indexing: id 300 gives an empty span, as does any id below 252
// that makeTable left unset.
std::span<const std::uint16_t> grammarOf(std::uint16_t id) {
    return id < kIds ? kGrammar[id] : std::span<const std::uint16_t>{};
}

} // namespace orvix::shape
