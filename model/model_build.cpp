// The building operations: the only way records enter a model.
#include "model/model_build.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/keyed_table.h"
#include "foundation/last_error.h"
#include "foundation/str.h"
#include "model/image_cache.h"
#include "model/layer.h"
#include "model/model.h"
#include "model/model_query.h"
#include "model/point.h"
#include "model/value_check.h"

// Last-error texts. Each one is set by err_set just before the refusing return it explains;
// refusals with no text of their own return 0 without touching the last error.
static const char *const MSG_DUPLICATE_LAYER = "duplicate layer name not allowed";
static const char *const MSG_DUPLICATE_JOINT = "duplicate joint name not allowed";
static const char *const MSG_BAD_PARENT = "Bad joint parent";
static const char *const MSG_UVEE_POINT = "uvee point not found in model";
static const char *const MSG_GOURAUD_POINT = "gouraud colour defined for non existant point";
static const char *const MSG_INVISIBLE_RANGE = "invisible color out of range (should be 0.0 to 1.0)";
static const char *const MSG_FACE_ID_RANGE = "point or normal id above 32767 in a face or strip";
static const char *const MSG_STRIP_LENGTH = "strip has more than 512 vertices";
static const char *const MSG_LINE_LENGTH = "line has more than 512 vertices";
static const char *const MSG_IMAGE_NAME = "image file name too long";
static const char *const MSG_CHILD_LOOP = "child model would contain itself";

static bool tree_contains(Model *tree, const Model *model);
static bool points_exist(Model *model, int32_t n, const int32_t *ids);
static bool normals_exist(Model *model, int32_t n, const int32_t *ids);
static bool ids_fit_face(int32_t n, const int32_t *ids);
static void grow_by_mirrored(Model *model, const Layer *layer, int32_t id);
static void copy_rotation(char (*rotation)[MODEL_ROTATION_SIZE], const char *r0, const char *r1,
                          const char *r2);
static void key_slot_pixels(const Layer *layer, LayerTexture *texture, int slot);
static void relocate_joints(Model *model, const unsigned char *old_data,
                            const unsigned char *new_data, int32_t old_room);
static Joint *relocated(Joint *joint, const unsigned char *old_data,
                        const unsigned char *new_data, int32_t room);

int model_add_layer(Model *model, const char *name, int32_t r, int32_t g, int32_t b,
                    int32_t single_sided, int32_t mirror_on, int32_t mirror_axis)
{
    // A name that value_token_ok rejects is refused without setting a message of its own.
    if (!model || !value_token_ok(name)) return 0;
    if (model_find_layer(model, name)) {
        err_set(MSG_DUPLICATE_LAYER);
        return 0;
    }
    // The last-error text is cleared only once both refusals are past, so a refused call keeps its
    // own reason and a successful one leaves none.
    err_set(nullptr);
    char key[MODEL_KEY_LENGTH + 1];
    // The table is keyed by the name as model_key_name forms it (at most MODEL_KEY_LENGTH
    // characters), while the layer keeps the name bounded only by its own field.
    model_key_name(name, key);
    Layer *layer = static_cast<Layer *>(table_add(&model->layers, key));
    if (!layer) return 0;
    // Zeroing first gives every field not set below (transparency, colour key, image axes) a start
    // of 0.
    memset(layer, 0, sizeof *layer);
    str_copy_bounded(name, layer->name, sizeof layer->name);
    layer->colour[0] = r;
    layer->colour[1] = g;
    layer->colour[2] = b;
    layer->single_sided = single_sided;
    layer->mirror_on = mirror_on;
    layer->mirror_axis = mirror_axis;
    // Runs after the memset, which would otherwise wipe the tables it sets up.
    model_init_layer_tables(layer);
    return 1;
}

Child *model_add_child(Model *model, Model *child_model, const char *name, float px, float py,
                       float pz, float sx, float sy, float sz, const char *rot0, const char *rot1,
                       const char *rot2)
{
    if (!model || !name) return nullptr;
    // tree_contains walks child_model and all its nested children. Example: B is already a child
    // of A, and A is now being added under B; tree_contains(A, B) finds B among A's children, so
    // the loop is refused.
    if (child_model && tree_contains(child_model, model)) {
        err_set(MSG_CHILD_LOOP);
        return nullptr;
    }
    // The shared counter is read here but advanced only after table_add succeeds, so a failed add
    // uses up no id. Collides, blends, faces, strips and lines follow the same pattern.
    uint32_t id = g_model_ids.child;
    Child *child = static_cast<Child *>(table_add(&model->children, static_cast<int32_t>(id)));
    if (!child) return nullptr;
    g_model_ids.child++;
    memset(child, 0, sizeof *child);
    child->id = id;
    str_copy_bounded(name, child->name, sizeof child->name);
    child->model = child_model;
    // The position is held within the whole numbers a model file can give back; scale and rotation
    // are stored as given.
    child->position[0] = value_whole_clamp(px);
    child->position[1] = value_whole_clamp(py);
    child->position[2] = value_whole_clamp(pz);
    child->scale[0] = sx;
    child->scale[1] = sy;
    child->scale[2] = sz;
    copy_rotation(child->rotation, rot0, rot1, rot2);
    // Starts at -1 rather than the 0 left by memset, as in every record built in this file.
    child->viewer_index = -1;
    return child;
}

int model_add_collide(Model *model, const char *name, int32_t shape, float px, float py, float pz,
                      float sx, float sy, float sz, const char *rot0, const char *rot1,
                      const char *rot2, float density, float second_value, int32_t flag)
{
    if (!model || !name) return 0;
    // Ids come from the shared collide counter. Like the child counter, it is advanced only after
    // a successful add.
    uint32_t id = g_model_ids.collide;
    CollideObject *object =
        static_cast<CollideObject *>(table_add(&model->collides, static_cast<int32_t>(id)));
    if (!object) return 0;
    g_model_ids.collide++;
    memset(object, 0, sizeof *object);
    object->id = id;
    str_copy_bounded(name, object->name, sizeof object->name);
    // The collide object keeps a back pointer to the model it was added to.
    object->owner = model;
    object->position[0] = px;
    object->position[1] = py;
    object->position[2] = pz;
    object->size[0] = sx;
    object->size[1] = sy;
    object->size[2] = sz;
    copy_rotation(object->rotation, rot0, rot1, rot2);
    object->shape = shape;
    object->density = density;
    object->second_value = second_value;
    object->flag = flag;
    object->viewer_index = -1;
    return 1;
}

int model_add_uvee(Model *model, const char *layer_name, int32_t point_id, float u, float v)
{
    if (!model || !layer_name || !value_finite_ok(u) || !value_finite_ok(v)) return 0;
    Layer *layer = model_find_layer(model, layer_name);
    if (!layer) return 0;
    // Only points of the model itself count here, checked through point_find. The
    // model_point_position lookup that faces use is not consulted.
    if (!point_find(model, point_id)) {
        err_set(MSG_UVEE_POINT);
        return 0;
    }
    // The uvee is keyed by point id. All three fields are written, so no memset is needed whether
    // the record is new or replaces an earlier uvee of that point.
    Uvee *uvee = static_cast<Uvee *>(table_add(&layer->uvees, point_id));
    if (!uvee) return 0;
    uvee->point_id = static_cast<uint32_t>(point_id);
    uvee->u = u;
    uvee->v = v;
    return 1;
}

// The new image is loaded before the slot is touched, so a file that cannot be read, or a
// base image on a layer without faces and strips (which cannot be mapped; the image is let go
// again), changes nothing; the slot's previous image is released only once the new one is held.
int model_add_image(Model *model, const char *layer_name, int32_t slot, const char *file,
                    int32_t u_axis, int32_t v_axis)
{
    if (!model || !layer_name || !file) return 0;
    // Slots run from 0 to LAYER_SLOT_COUNT - 1. value_image_file_ok also checks the file name
    // against what that slot's line can hold.
    if (slot < 0 || slot >= LAYER_SLOT_COUNT || !value_image_file_ok(slot, file)) return 0;
    Layer *layer = model_find_layer(model, layer_name);
    if (!layer) return 0;
    // The file is read from the model's directory. Both the bare name and the joined path must fit
    // their fixed buffers.
    std::string path = std::string(model->directory) + file;
    if (strlen(file) >= MODEL_NAME_SIZE || path.size() >= static_cast<size_t>(PATH_BUFFER_SIZE)) {
        err_set(MSG_IMAGE_NAME);
        return 0;
    }
    int32_t width = 0;
    int32_t height = 0;
    // Until this load succeeds nothing has been changed; a null result returns at once.
    uint8_t *pixels = image_cache_load(path.c_str(), &width, &height);
    if (!pixels) return 0;
    if (slot == LAYER_SLOT_IMAGE && table_count(&layer->faces) == 0 && table_count(&layer->strips) == 0) {
        image_cache_release(path.c_str());
        return 0;
    }
    // A layer holds at most one texture record, always under key 1. It is created the first time
    // any slot gets an image.
    LayerTexture *texture = static_cast<LayerTexture *>(table_find(&layer->texture, 1));
    if (!texture) {
        texture = static_cast<LayerTexture *>(table_add(&layer->texture, 1));
        if (!texture) {
            image_cache_release(path.c_str());
            return 0;
        }
        memset(texture, 0, sizeof *texture);
    } else if (texture->pixels[slot]) {
        image_cache_release(texture->cache_path[slot]);
    }
    str_copy_bounded(file, texture->file[slot], sizeof texture->file[slot]);
    texture->pixels[slot] = pixels;
    texture->width[slot] = width;
    texture->height[slot] = height;
    // cache_path points at the cache entry's own copy of the path, which later release and find
    // calls use.
    texture->cache_path[slot] = image_cache_find(path.c_str())->file;
    texture->gl_stale = 1;
    // The image and mirror slots take the colour-keyed copy; the reflect slot always keeps the
    // cache's plain pixels. If keying yields nothing, the plain pixels stay in the slot.
    if (layer->colour_key_on && slot != LAYER_SLOT_REFLECT) {
        uint8_t *keyed = image_cache_colour_key(path.c_str(), static_cast<uint8_t>(layer->colour_key[0]),
                                                static_cast<uint8_t>(layer->colour_key[1]),
                                                static_cast<uint8_t>(layer->colour_key[2]));
        if (keyed) texture->pixels[slot] = keyed;
    }
    // Only the base image slot records the u and v axes and maps the layer's uvs. A failed mapping
    // still returns 0.
    if (slot == LAYER_SLOT_IMAGE) {
        layer->image_u_axis = u_axis;
        layer->image_v_axis = v_axis;
        if (!layer_map_uvs(model, layer_name)) return 0;
    }
    return 1;
}

// Duplicates are refused by the table itself, so a second joint named "world" (which the
// joint lookup never finds) cannot overwrite the first one.
int model_add_joint(Model *model, const char *name, int32_t x, int32_t y, int32_t z,
                    const char *parent_name, int32_t point_count)
{
    if (!model || !name || !parent_name) return 0;
    char key[MODEL_KEY_LENGTH + 1];
    model_key_name(name, key);
    // Both the named lookup and the raw table key are checked.
    if (model_find_joint(model, name) || table_find(&model->joints, key)) {
        err_set(MSG_DUPLICATE_JOINT);
        return 0;
    }
    // A joint that names itself as its own parent is refused before anything is added.
    if (strcmp(parent_name, name) == 0) {
        err_set(MSG_BAD_PARENT);
        return 0;
    }
    // Points and blends hold raw Joint pointers into this table's storage. The old address and
    // room are noted before table_add, which may move the storage to grow it.
    const unsigned char *old_data = model->joints.data;
    int32_t old_room = model->joints.room;
    Joint *joint = static_cast<Joint *>(table_add(&model->joints, key));
    if (!joint) return 0;
    // Null old storage means there were no joints yet, so nothing could point into it. Unchanged
    // storage needs no fix-up.
    if (old_data && model->joints.data != old_data) {
        relocate_joints(model, old_data, model->joints.data, old_room);
        joint = static_cast<Joint *>(table_find(&model->joints, key));
    }
    memset(joint, 0, sizeof *joint);
    str_copy_bounded(name, joint->name, sizeof joint->name);
    str_copy_bounded(parent_name, joint->parent_name, sizeof joint->parent_name);
    joint->position[0] = static_cast<float>(x);
    joint->position[1] = static_cast<float>(y);
    joint->position[2] = static_cast<float>(z);
    joint->point_count = point_count;
    joint->viewer_index = -1;
    int32_t parent_index = -1;
    // The parent "world" gives index -1. Any other parent is resolved by name at this moment, so a
    // parent must be added before its children to be found.
    if (strcmp(parent_name, "world") != 0) parent_index = model_joint_index(model, parent_name);
    // The joint is looked up again by key before its last two fields are written.
    joint = static_cast<Joint *>(table_find(&model->joints, key));
    joint->parent_index = parent_index;
    // Joint ids come from the shared joint counter, taken and advanced in one step once the add
    // has succeeded.
    joint->id = g_model_ids.joint++;
    return 1;
}

int model_set_point(Model *model, int32_t id, int32_t x, int32_t y, int32_t z, float weight)
{
    // Point ids start at 1; the same floor holds for normals, point joints and gouraud colours.
    if (!model || id < 1) return 0;
    Point *point = point_get_or_create(model, id);
    if (!point) return 0;
    point->position[0] = static_cast<float>(x);
    point->position[1] = static_cast<float>(y);
    point->position[2] = static_cast<float>(z);
    // NaN compares false against both bounds below, so it is mapped to -1 first. Examples: NaN
    // gives -1, -4 gives -1, 3.5 gives 2.0, and 0.7 is kept.
    if (std::isnan(weight)) weight = -1.0f;
    if (weight < -1.0f) weight = -1.0f;
    if (weight > 2.0f) weight = 2.0f;
    point->weight = weight;
    // The box takes in the new position. The mirrored position is added only when faces, strips or
    // lines on a mirrored layer use the point.
    model_bbox_add_point(model, point->position[0], point->position[1], point->position[2]);
    return 1;
}

int model_set_normal(Model *model, const char *layer_name, int32_t pn, int32_t id, float x, float y,
                     float z)
{
    float normal[3];
    // value_normal_ok writes the normalised vector into normal, and that normalised vector is what
    // gets stored.
    if (!model || id < 1 || !value_normal_ok(x, y, z, normal)) return 0;
    Layer *layer = nullptr;
    // A null or empty layer name selects the point's own normal. A name that is given but not
    // found refuses the call.
    if (layer_name && layer_name[0]) {
        layer = model_find_layer(model, layer_name);
        if (!layer) return 0;
    }
    float *target = nullptr;
    if (!layer) {
        Point *point = point_get_or_create(model, id);
        if (point) target = point->normal;
    } else {
        // pn picks the pn_normals table over normals. Both tables are keyed by the id, and the
        // point is not required to exist.
        KeyedTable *table = pn ? &layer->pn_normals : &layer->normals;
        target = static_cast<float *>(table_add(table, id));
    }
    if (!target) return 0;
    memcpy(target, normal, sizeof normal);
    // Set on any stored normal, whether it belongs to a point or a layer.
    model->has_normals = 1;
    return 1;
}

int model_set_point_joints(Model *model, int32_t id, const char *joint, const char *second_joint)
{
    if (!model || id < 1) return 0;
    Point *point = point_get_or_create(model, id);
    if (!point) return 0;
    // Names are resolved to pointers now. A joint added later is not picked up, and
    // relocate_joints keeps these pointers valid when the joint table grows.
    point->joint = model_find_joint(model, joint);
    point->second_joint = model_find_joint(model, second_joint);
    return 1;
}

int model_set_gouraud(Model *model, int32_t id, uint8_t r, uint8_t g, uint8_t b, uint8_t t)
{
    if (!model || id < 1) return 0;
    // Unlike the setters above, this one never creates the point.
    Point *point = point_find(model, id);
    if (!point) {
        err_set(MSG_GOURAUD_POINT);
        return 0;
    }
    point->gouraud[0] = r;
    point->gouraud[1] = g;
    point->gouraud[2] = b;
    point->gouraud[3] = t;
    model->has_gouraud = 1;
    return 1;
}

int model_add_blend(Model *model, const char *joint, const char *second_joint, int32_t point_count)
{
    if (!model || !joint || !second_joint || point_count <= 0) return 0;
    uint32_t id = g_model_ids.blend;
    Blend *blend = static_cast<Blend *>(table_add(&model->blends, static_cast<int32_t>(id)));
    if (!blend) return 0;
    g_model_ids.blend++;
    blend->point_count = point_count;
    // Stored as pointers like the point joints, and likewise updated by relocate_joints.
    blend->joint = model_find_joint(model, joint);
    blend->second_joint = model_find_joint(model, second_joint);
    return 1;
}

int model_add_face(Model *model, const char *layer_name, int32_t quad, const int32_t *point_ids,
                   const int32_t *normal_ids, const int32_t *edge_ids, int32_t curve)
{
    if (!model || !layer_name || !point_ids) return 0;
    Layer *layer = model_find_layer(model, layer_name);
    if (!layer) return 0;
    return model_add_face_to_layer(model, layer, quad, point_ids, normal_ids, edge_ids, curve);
}

int model_add_face_to_layer(Model *model, Layer *layer, int32_t quad, const int32_t *point_ids,
                            const int32_t *normal_ids, const int32_t *edge_ids, int32_t curve)
{
    if (!model || !layer || !point_ids) return 0;
    // A triangle has 3 corners and 6 edge ids, which are the two ends of each of its 3 edges. A
    // quad has 4 corners and 8 edge ids.
    int32_t corners = quad ? 4 : 3;
    int32_t edges = quad ? 8 : 6;
    if (!points_exist(model, corners, point_ids)) return 0;
    if (normal_ids && !normals_exist(model, corners, normal_ids)) return 0;
    // Edge ids are checked like normal ids, and only when the face is curved and edge ids were
    // given.
    if (curve >= 1 && edge_ids && !normals_exist(model, edges, edge_ids)) return 0;
    if (curve < 0 || curve > 4) return 0;
    // Quads accept only curve 0, 2 or 4.
    if (quad && (curve == 1 || curve == 3)) return 0;
    // Ids are narrowed to int16 below, so every id actually stored is first checked against
    // MODEL_MAX_FACE_ID.
    if (!ids_fit_face(corners, point_ids) || (normal_ids && !ids_fit_face(corners, normal_ids)) ||
        (curve != 0 && edge_ids && !ids_fit_face(edges, edge_ids))) {
        err_set(MSG_FACE_ID_RANGE);
        return 0;
    }
    uint32_t id = g_model_ids.face;
    Face *face = static_cast<Face *>(table_add(&layer->faces, static_cast<int32_t>(id)));
    if (!face) return 0;
    g_model_ids.face++;
    memset(face, 0, sizeof *face);
    face->quad = quad ? 1 : 0;
    for (int32_t i = 0; i < corners; i++) {
        face->point_ids[i] = static_cast<int16_t>(point_ids[i]);
        // On a mirrored layer the box also takes in each corner's mirror image, so it covers the
        // half that is drawn but not stored.
        if (layer->mirror_on) grow_by_mirrored(model, layer, point_ids[i]);
        // Without normal ids, each corner uses its point's own normal id.
        face->normal_ids[i] = static_cast<int16_t>(normal_ids ? normal_ids[i] : point_ids[i]);
    }
    // A flat face keeps the zero edge ids left by memset.
    if (curve != 0) {
        face->curve = static_cast<int16_t>(curve);
        if (edge_ids) {
            for (int32_t i = 0; i < edges; i++) face->edge_ids[i] = static_cast<int16_t>(edge_ids[i]);
        } else if (quad) {
            const int32_t order[8] = {0, 1, 1, 3, 3, 2, 2, 0};
            for (int32_t i = 0; i < 8; i++) face->edge_ids[i] = face->point_ids[order[i]];
        } else {
            const int32_t order[6] = {0, 1, 1, 2, 2, 0};
            for (int32_t i = 0; i < 6; i++) face->edge_ids[i] = face->point_ids[order[i]];
        }
    }
    face->id = id;
    face->viewer_index = -1;
    return 1;
}

int model_add_strip(Model *model, const char *layer_name, int32_t n, const int32_t *point_ids,
                    const int32_t *normal_ids)
{
    // An empty strip (n 0) may come with null point_ids.
    if (!model || !layer_name || n < 0 || (n > 0 && !point_ids)) return 0;
    Layer *layer = model_find_layer(model, layer_name);
    if (!layer) return 0;
    // The same MODEL_MAX_STRIP_VERTICES bound applies to lines below.
    if (n > MODEL_MAX_STRIP_VERTICES) {
        err_set(MSG_STRIP_LENGTH);
        return 0;
    }
    if (!points_exist(model, n, point_ids)) return 0;
    if (normal_ids && !normals_exist(model, n, normal_ids)) return 0;
    if (!ids_fit_face(n, point_ids) || (normal_ids && !ids_fit_face(n, normal_ids))) {
        err_set(MSG_FACE_ID_RANGE);
        return 0;
    }
    uint32_t id = g_model_ids.strip;
    Strip *strip = static_cast<Strip *>(table_add(&layer->strips, static_cast<int32_t>(id)));
    if (!strip) return 0;
    g_model_ids.strip++;
    memset(strip, 0, sizeof *strip);
    // Vertices are keyed 1..n by their position in the strip, which is the order later walks read
    // them back in.
    table_init(&strip->vertices, sizeof(StripVertex), KEY_NONE);
    for (int32_t i = 0; i < n; i++) {
        StripVertex *vertex = static_cast<StripVertex *>(table_add(&strip->vertices, i + 1));
        if (!vertex) break;
        vertex->point_id = static_cast<int16_t>(point_ids[i]);
        // As for faces, a missing normal id falls back to the point id.
        vertex->normal_id = static_cast<int16_t>(normal_ids ? normal_ids[i] : point_ids[i]);
        vertex->u = 0.0f;
        vertex->v = 0.0f;
        if (layer->mirror_on) grow_by_mirrored(model, layer, point_ids[i]);
    }
    strip->vertex_count = static_cast<int16_t>(n);
    strip->id = id;
    strip->viewer_index = -1;
    return 1;
}

int model_add_line(Model *model, const char *layer_name, int32_t n, const int32_t *point_ids)
{
    if (!model || !layer_name || n < 0 || (n > 0 && !point_ids)) return 0;
    Layer *layer = model_find_layer(model, layer_name);
    if (!layer) return 0;
    if (n > MODEL_MAX_STRIP_VERTICES) {
        err_set(MSG_LINE_LENGTH);
        return 0;
    }
    // Lines carry no normals, and their ids are stored as uint32, so there is no 16-bit check.
    if (!points_exist(model, n, point_ids)) return 0;
    uint32_t id = g_model_ids.line;
    Line *line = static_cast<Line *>(table_add(&layer->lines, static_cast<int32_t>(id)));
    if (!line) return 0;
    g_model_ids.line++;
    memset(line, 0, sizeof *line);
    table_init(&line->vertices, sizeof(uint32_t), KEY_NONE);
    for (int32_t i = 0; i < n; i++) {
        uint32_t *vertex = static_cast<uint32_t *>(table_add(&line->vertices, i + 1));
        if (!vertex) break;
        *vertex = static_cast<uint32_t>(point_ids[i]);
        if (layer->mirror_on) grow_by_mirrored(model, layer, point_ids[i]);
    }
    line->vertex_count = static_cast<int16_t>(n);
    line->id = id;
    line->viewer_index = -1;
    return 1;
}

int model_set_reflect(Model *model, const char *layer_name, float amount, int32_t additive)
{
    if (!model || !layer_name || !value_unit_ok(amount)) return 0;
    Layer *layer = model_find_layer(model, layer_name);
    if (!layer) return 0;
    LayerTexture *texture = static_cast<LayerTexture *>(table_find(&layer->texture, 1));
    // Reflection settings live on the texture record, so this succeeds only after model_add_image
    // has created one for the layer.
    if (!texture) return 0;
    texture->reflect_amount = amount;
    texture->additive[LAYER_SLOT_REFLECT] = additive ? 1 : 0;
    return 1;
}

int model_set_transparency(Model *model, const char *layer_name, float transparency)
{
    if (!model || !layer_name || !value_unit_ok(transparency)) return 0;
    Layer *layer = model_find_layer(model, layer_name);
    if (!layer) return 0;
    layer->transparency = transparency;
    return 1;
}

int model_set_invisible(Model *model, const char *layer_name, float r, float g, float b)
{
    if (!model || !layer_name) return 0;
    if (!value_unit_ok(r) || !value_unit_ok(g) || !value_unit_ok(b)) {
        err_set(MSG_INVISIBLE_RANGE);
        return 0;
    }
    Layer *layer = model_find_layer(model, layer_name);
    if (!layer) return 0;
    layer->colour_key_on = 1;
    // The 0..1 values become bytes by truncation. Example: r 0.5 gives 127, since 127.5 is cut
    // down, and 1.0 gives 255.
    layer->colour_key[0] = static_cast<int32_t>(r * 255.0f);
    layer->colour_key[1] = static_cast<int32_t>(g * 255.0f);
    layer->colour_key[2] = static_cast<int32_t>(b * 255.0f);
    // Images loaded before the key was turned on are keyed now, for the same two slots that
    // model_add_image keys.
    LayerTexture *texture = static_cast<LayerTexture *>(table_find(&layer->texture, 1));
    if (texture) {
        key_slot_pixels(layer, texture, LAYER_SLOT_IMAGE);
        key_slot_pixels(layer, texture, LAYER_SLOT_MIRROR);
    }
    return 1;
}

int model_delete_layer(Model *model, const char *layer_name)
{
    if (!model || !layer_name) return 0;
    char key[MODEL_KEY_LENGTH + 1];
    model_key_name(layer_name, key);
    Layer *layer = static_cast<Layer *>(table_find(&model->layers, key));
    if (!layer) return 0;
    LayerTexture *texture = static_cast<LayerTexture *>(table_find(&layer->texture, 1));
    if (texture) {
        // Each loaded slot gives its image back to the cache before the record is freed.
        for (int slot = 0; slot < LAYER_SLOT_COUNT; slot++) {
            if (!texture->pixels[slot]) continue;
            image_cache_release(texture->cache_path[slot]);
            texture->pixels[slot] = nullptr;
            texture->cache_path[slot] = nullptr;
        }
    }
    // Each strip's and line's own vertex table is freed while the outer table is still there to
    // reach it.
    for (int32_t slot = 0; slot < layer->strips.capacity; slot++) {
        Strip *strip = static_cast<Strip *>(table_nth(&layer->strips, slot, 0));
        if (strip) table_free(&strip->vertices);
    }
    for (int32_t slot = 0; slot < layer->lines.capacity; slot++) {
        Line *line = static_cast<Line *>(table_nth(&layer->lines, slot, 0));
        if (line) table_free(&line->vertices);
    }
    table_free(&layer->faces);
    table_free(&layer->strips);
    table_free(&layer->lines);
    table_free(&layer->texture);
    table_free(&layer->uvees);
    table_free(&layer->normals);
    table_free(&layer->pn_normals);
    // The layer leaves the model only after everything it owns has been freed.
    table_remove(&model->layers, key);
    return 1;
}

// True when model is tree itself or one of its nested child models.
static bool tree_contains(Model *tree, const Model *model)
{
    if (tree == model) return true;
    for (int32_t slot = 0; slot < tree->children.capacity; slot++) {
        const Child *child = static_cast<const Child *>(table_nth(&tree->children, slot, 0));
        // Depth-first: any nesting depth is searched, and the first match ends the walk.
        if (child && child->model && tree_contains(child->model, model)) return true;
    }
    return false;
}

// Each id must name a point of the model or a child model ("point does not exist", the
// message of the position lookup, which gives it for the first missing id).
static bool points_exist(Model *model, int32_t n, const int32_t *ids)
{
    for (int32_t i = 0; i < n; i++)
        if (!point_find(model, ids[i])) return model_point_position(model, ids[i]) != nullptr;
    return true;
}

// Each id must name a point whose normal can be used ("normal does not exist", as above).
static bool normals_exist(Model *model, int32_t n, const int32_t *ids)
{
    for (int32_t i = 0; i < n; i++)
        if (!point_find(model, ids[i])) return model_point_normal(model, ids[i]) != nullptr;
    return true;
}

// Faces and strips hold signed 16-bit ids; a larger id would be stored as another point.
static bool ids_fit_face(int32_t n, const int32_t *ids)
{
    for (int32_t i = 0; i < n; i++)
        if (ids[i] > MODEL_MAX_FACE_ID) return false;
    return true;
}

// Grows the model box by the point's position with the layer's mirror component negated.
static void grow_by_mirrored(Model *model, const Layer *layer, int32_t id)
{
    const Point *point = point_find(model, id);
    if (!point) return;
    float p[3] = {point->position[0], point->position[1], point->position[2]};
    int axis = layer->mirror_axis;
    // Axis codes 1, 2 and 3 are x, y and z; any other code leaves the position as it is. Example:
    // axis 1 turns (5, 2, 3) into (-5, 2, 3).
    if (axis >= 1 && axis <= 3) p[axis - 1] = -p[axis - 1];
    model_bbox_add_point(model, p[0], p[1], p[2]);
}

static void copy_rotation(char (*rotation)[MODEL_ROTATION_SIZE], const char *r0, const char *r1,
                          const char *r2)
{
    str_copy_bounded(r0, rotation[0], MODEL_ROTATION_SIZE);
    str_copy_bounded(r1, rotation[1], MODEL_ROTATION_SIZE);
    str_copy_bounded(r2, rotation[2], MODEL_ROTATION_SIZE);
}

// A slot loaded while the layer's colour key was off holds the cache's RGB pixels; with the
// key on it must hold the keyed RGBA copy, which the drawing reads as four bytes a pixel.
static void key_slot_pixels(const Layer *layer, LayerTexture *texture, int slot)
{
    if (!texture->pixels[slot]) return;
    const char *path = texture->cache_path[slot];
    const ImageCacheEntry *entry = image_cache_find(path);
    // Keying happens only while the slot still holds the cache entry's plain pixels. A slot that
    // already holds a keyed copy is left as it is.
    if (!entry || texture->pixels[slot] != entry->pixels) return;
    uint8_t *keyed = image_cache_colour_key(path, static_cast<uint8_t>(layer->colour_key[0]),
                                            static_cast<uint8_t>(layer->colour_key[1]),
                                            static_cast<uint8_t>(layer->colour_key[2]));
    if (!keyed) return;
    texture->pixels[slot] = keyed;
    // Marked stale so the drawing picks up the replaced pixels.
    texture->gl_stale = 1;
}

// The joint table moved when it grew from old_room slots: points and blends that refer to
// joints of the old storage are pointed at the same slots of the new one.
static void relocate_joints(Model *model, const unsigned char *old_data,
                            const unsigned char *new_data, int32_t old_room)
{
    // Only points and blends are walked, because these are the records in this file that store
    // Joint pointers.
    for (int32_t slot = 0; slot < model->points.capacity; slot++) {
        Point *point = static_cast<Point *>(table_nth(&model->points, slot, 0));
        if (!point) continue;
        point->joint = relocated(point->joint, old_data, new_data, old_room);
        point->second_joint = relocated(point->second_joint, old_data, new_data, old_room);
    }
    for (int32_t slot = 0; slot < model->blends.capacity; slot++) {
        Blend *blend = static_cast<Blend *>(table_nth(&model->blends, slot, 0));
        if (!blend) continue;
        blend->joint = relocated(blend->joint, old_data, new_data, old_room);
        blend->second_joint = relocated(blend->second_joint, old_data, new_data, old_room);
    }
}

static Joint *relocated(Joint *joint, const unsigned char *old_data,
                        const unsigned char *new_data, int32_t room)
{
    if (!joint) return nullptr;
    uintptr_t address = reinterpret_cast<uintptr_t>(joint);
    uintptr_t base = reinterpret_cast<uintptr_t>(old_data);
    // The old storage spans room records. Example: with a Joint of 64 bytes and room 8, the range
    // is base to base + 512; a pointer at base + 192 becomes new_data + 192.
    uintptr_t end = base + static_cast<uintptr_t>(room) * sizeof(Joint);
    // A pointer outside the old range, such as a joint of a child model, is returned unchanged.
    if (address < base || address >= end) return joint;
    return reinterpret_cast<Joint *>(const_cast<unsigned char *>(new_data) + (address - base));
}
