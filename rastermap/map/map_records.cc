// Byte layouts of the map-set records, little-endian, written field by field.
// Pointer and handle fields (32-bit slots with no meaning on disk) are written
// as zeros and skipped on reading.
//
// MapRecord (8):
//   0 u8 stamp   1 u8 projection   2 i16 width   4 i16 height   6 u8 area   7 u8 format
//
// MapSetHeader (216):
//   0 char[70] path             70 ptr maps       74 ptr areas     78 2 reserved
//  80 ptr projections           84 i32 min geo width   88 min geo height
//  92 i32 min pixel width       96 min pixel height   100 4 reserved
// 104 i32 west  108 south  112 east  116 north
// 120 i32 nw lon  124 nw lat  128 origin x  132 origin y  136 se lon  140 se lat
// 144 i32 max right  148 max bottom  152 pixel width  156 pixel height
// 160 i32 geo height  164 geo width   168 f64 ratio x   176 f64 ratio y
// 184 u16 total maps  186 16 reserved  202 i16 current projection
// 204 u16 areas  206 ptr left order  210 ptr top order  214 u16 scale count
//
// ProjectionParams (74 = 2 + 8 x 8 + 2 x 4):
//   0 i16 type  2 f64 central meridian  10 lower parallel  18 upper parallel
//  26 f64 k  34 x ratio  42 y ratio  50 x first  58 y first  66 u32 x  70 u32 y
//
// MapArea (380):
//   0 char[20] name    20 handle palette   24 char[260] tile folder
// 284 i16 disk  286 i32 x 4 box  302 i32 width  306 i32 height
// 310 i32 grid words  314 ptr grid  318 i32 cell width  322 i32 cell height
// 326 u16 columns  328 u16 rows  330 f64 min scale  338 f64 max scale
// 346 u32 maxScaleToDraw  350 u16 left order pos  352 u16 top order pos
// 354 4 reserved  358 u16 reference map  360 u16 map count  362 u16 index
// 364 f64 ratio x  372 f64 ratio y
#include <algorithm>
#include <cassert>

#include "rastermap/map/map_types.h"
#include "tebin/core/coding.h"

namespace tebin {

namespace {

void PutZeros(std::string* dst, size_t n) { dst->append(n, '\0'); }

}  // namespace

void EncodeMapRecord(const MapRecord& r, std::string* dst) {
  PutFixed8(dst, r.stamp);
  PutFixed8(dst, r.projection);
  PutInt16(dst, r.width);
  PutInt16(dst, r.height);
  PutFixed8(dst, r.area);
  PutFixed8(dst, r.format);
}

bool DecodeMapRecord(ByteReader* in, MapRecord* r) {
  in->ReadU8(&r->stamp);
  in->ReadU8(&r->projection);
  in->ReadI16(&r->width);
  in->ReadI16(&r->height);
  in->ReadU8(&r->area);
  in->ReadU8(&r->format);
  return in->ok();
}

void EncodeHeader(const MapSetHeader& h, std::string* dst) {
  const size_t start = dst->size();
  PutFixedText(dst, h.path.substr(0, std::min(h.path.size(), kHeaderPathChars)), 70);
  PutZeros(dst, 4 + 4 + 2 + 4);  // maps, areas, reserved, projections
  for (int32_t v : {h.min_geo_width, h.min_geo_height, h.min_pixel_width, h.min_pixel_height}) PutInt32(dst, v);
  PutZeros(dst, 4);
  for (int32_t v : {h.west, h.south, h.east, h.north, h.nw_lon, h.nw_lat, h.origin_x, h.origin_y, h.se_lon,
                    h.se_lat, h.max_right, h.max_bottom, h.pixel_width, h.pixel_height, h.geo_height,
                    h.geo_width}) {
    PutInt32(dst, v);
  }
  PutDouble(dst, h.ratio_x);
  PutDouble(dst, h.ratio_y);
  PutFixed16(dst, h.total_maps);
  PutZeros(dst, 16);
  PutInt16(dst, h.current_projection);
  PutFixed16(dst, h.area_count);
  PutZeros(dst, 8);
  PutFixed16(dst, h.scale_count);
  assert(dst->size() - start == kHeaderSize);
  (void)start;
}

bool DecodeHeader(ByteReader* in, MapSetHeader* h) {
  in->ReadFixedText(70, &h->path);
  in->Skip(14);
  for (int32_t* v : {&h->min_geo_width, &h->min_geo_height, &h->min_pixel_width, &h->min_pixel_height}) in->ReadI32(v);
  in->Skip(4);
  for (int32_t* v : {&h->west, &h->south, &h->east, &h->north, &h->nw_lon, &h->nw_lat, &h->origin_x, &h->origin_y,
                     &h->se_lon, &h->se_lat, &h->max_right, &h->max_bottom, &h->pixel_width, &h->pixel_height,
                     &h->geo_height, &h->geo_width}) {
    in->ReadI32(v);
  }
  in->ReadDouble(&h->ratio_x);
  in->ReadDouble(&h->ratio_y);
  in->ReadU16(&h->total_maps);
  in->Skip(16);
  in->ReadI16(&h->current_projection);
  in->ReadU16(&h->area_count);
  in->Skip(8);
  in->ReadU16(&h->scale_count);
  return in->ok();
}

void EncodeProjection(const ProjectionParams& p, std::string* dst) {
  PutInt16(dst, p.type);
  for (double v : {p.central_meridian, p.lower_parallel, p.upper_parallel, p.k, p.x_ratio, p.y_ratio, p.x_first,
                   p.y_first}) {
    PutDouble(dst, v);
  }
  PutFixed32(dst, p.xy_first_x);
  PutFixed32(dst, p.xy_first_y);
}

bool DecodeProjection(ByteReader* in, ProjectionParams* p) {
  in->ReadI16(&p->type);
  for (double* v : {&p->central_meridian, &p->lower_parallel, &p->upper_parallel, &p->k, &p->x_ratio, &p->y_ratio,
                    &p->x_first, &p->y_first}) {
    in->ReadDouble(v);
  }
  in->ReadU32(&p->xy_first_x);
  in->ReadU32(&p->xy_first_y);
  return in->ok();
}

void EncodeArea(const MapArea& a, std::string* dst) {
  const size_t start = dst->size();
  PutFixedText(dst, a.name.substr(0, std::min(a.name.size(), kAreaNameChars)), 20);
  PutZeros(dst, 4);
  PutFixedText(dst, a.tile_folder.substr(0, std::min(a.tile_folder.size(), kFolderChars)), 260);
  PutInt16(dst, a.disk);
  for (int32_t v : {a.box.left, a.box.top, a.box.right, a.box.bottom, a.width, a.height}) PutInt32(dst, v);
  PutInt32(dst, static_cast<int32_t>(a.grid.size()));
  PutZeros(dst, 4);
  PutInt32(dst, a.cell_width);
  PutInt32(dst, a.cell_height);
  PutFixed16(dst, a.columns);
  PutFixed16(dst, a.rows);
  PutDouble(dst, a.min_scale);
  PutDouble(dst, a.max_scale);
  PutFixed32(dst, a.max_scale_to_draw);
  PutFixed16(dst, a.left_order_pos);
  PutFixed16(dst, a.top_order_pos);
  PutZeros(dst, 4);
  PutFixed16(dst, a.reference_map);
  PutFixed16(dst, a.map_count);
  PutFixed16(dst, a.index);
  PutDouble(dst, a.ratio_x);
  PutDouble(dst, a.ratio_y);
  assert(dst->size() - start == kAreaSize);
  (void)start;
}

bool DecodeArea(ByteReader* in, MapArea* a, int32_t* grid_words) {
  in->ReadFixedText(20, &a->name);
  in->Skip(4);
  in->ReadFixedText(260, &a->tile_folder);
  in->ReadI16(&a->disk);
  for (int32_t* v : {&a->box.left, &a->box.top, &a->box.right, &a->box.bottom, &a->width, &a->height}) in->ReadI32(v);
  in->ReadI32(grid_words);
  in->Skip(4);
  in->ReadI32(&a->cell_width);
  in->ReadI32(&a->cell_height);
  in->ReadU16(&a->columns);
  in->ReadU16(&a->rows);
  in->ReadDouble(&a->min_scale);
  in->ReadDouble(&a->max_scale);
  in->ReadU32(&a->max_scale_to_draw);
  in->ReadU16(&a->left_order_pos);
  in->ReadU16(&a->top_order_pos);
  in->Skip(4);
  in->ReadU16(&a->reference_map);
  in->ReadU16(&a->map_count);
  in->ReadU16(&a->index);
  in->ReadDouble(&a->ratio_x);
  in->ReadDouble(&a->ratio_y);
  return in->ok();
}

}  // namespace tebin
