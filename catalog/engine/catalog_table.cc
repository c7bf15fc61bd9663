// Element records. Each field is stored in its declared width, little-endian:
//   texts     the cp1252 bytes, a zero terminator, zeros to the width
//   position  i32 longitude, i32 latitude
//   numbers   u8 / u16 / u32 in their widths; parameters 3-4 IEEE doubles
//   hours     8 bytes in the order of CatalogElement::Hours
//   icons     10 x u32
// A record is the fixed fields at their offsets (the table's fixed order),
// then the presence bytes, then each present optional field in the table's
// optional order. A new table makes every field fixed: 482 bytes, 0 presence
// bytes.
#include "catalog/engine/catalog_table.h"

#include <algorithm>
#include <cstring>

#include "foundation/blockstore/definition.h"
#include "tebin/core/coding.h"

namespace tebin {

// Indexed by CatalogField, so the order must follow that enum. The encoder, the decoder and the
// size count in WriteElement all take their widths from here, so changing one entry moves the
// fields behind it in every record.
const std::array<uint16_t, kCatalogFieldCount> kCatalogFieldWidths = {
    81, 8, 61, 61, 1, 1, 2, 8, 2, 12, 12, 51, 8, 8, 51, 51, 4, 8, 4, 4, 40, 4};

namespace {

constexpr const char* kFieldNames[kCatalogFieldCount] = {
    "Name",    "Position", "Street", "ZoneName", "ZoneKind", "Category", "HouseNumber", "PostCode",
    "Prefix",  "Phone",    "Fax",    "Contact",  "Param3",   "Param4",   "Param1",      "Param2",
    "Price",   "Hours",    "Icon",   "Picture",  "SmallIcons", "Description"};

// Must list the same fields as TextOf: IsSet, EncodeField and DecodeField dereference TextOf's
// result without a null check once this returns true.
bool IsTextField(uint16_t f) {
  switch (f) {
    case kElemName:
    case kElemStreet:
    case kElemZoneName:
    case kElemPostCode:
    case kElemPhone:
    case kElemFax:
    case kElemContact:
    case kElemParam1:
    case kElemParam2:
      return true;
    default:
      return false;
  }
}

const std::string* TextOf(const CatalogElement& e, uint16_t f) {
  switch (f) {
    case kElemName: return &e.Name;
    case kElemStreet: return &e.Street;
    case kElemZoneName: return &e.ZoneName;
    case kElemPostCode: return &e.PostCode;
    case kElemPhone: return &e.Phone;
    case kElemFax: return &e.Fax;
    case kElemContact: return &e.Contact;
    case kElemParam1: return &e.Param1;
    case kElemParam2: return &e.Param2;
    default: return nullptr;
  }
}

// The const_cast is sound because the caller's element is itself non-const; going through the
// const overload keeps a single field-to-member switch.
std::string* TextOf(CatalogElement& e, uint16_t f) {
  return const_cast<std::string*>(TextOf(static_cast<const CatalogElement&>(e), f));
}

// The text up to its first zero, cut to leave room for a terminator.
std::string_view FitText(const std::string& text, uint16_t width) {
  std::string_view v(text);
  const size_t zero = v.find('\0');
  if (zero != std::string_view::npos) v = v.substr(0, zero);
  // The cut at the first zero comes before the width limit, so bytes behind an embedded zero are
  // not stored. With width 8, "12345678" becomes "1234567". The text widths are all 8 or more, so
  // width - 1 cannot wrap.
  return v.substr(0, width - 1u);
}

// Whether an optional field is stored for this element.
bool IsSet(const CatalogElement& e, uint16_t f) {
  // Tests the text as it would be stored: one that begins with a zero byte counts as empty even
  // when its size() is not 0.
  if (IsTextField(f)) return !FitText(*TextOf(e, f), kCatalogFieldWidths[f]).empty();
  switch (f) {
    // One coordinate different from kNoCoordinate is enough. The point 0, 0 therefore counts as
    // set, so an element left by Clear() has a position while a default-constructed one has none.
    case kElemPosition: return e.Lon != kNoCoordinate || e.Lat != kNoCoordinate;
    case kElemZoneKind: return e.ZoneKind != 0;
    case kElemCategory: return e.Category != 0;
    case kElemHouseNumber: return e.HouseNumber != 0;
    case kElemPhonePrefix: return e.PhonePrefix != 0;
    case kElemParam3: return e.Param3 != 0.0;
    case kElemParam4: return e.Param4 != 0.0;
    case kElemPrice: return e.Price != 0;
    case kElemHours: return std::any_of(e.Hours.begin(), e.Hours.end(), [](uint8_t b) { return b != 0; });
    case kElemIcon: return e.Icon != 0;
    case kElemPicture: return e.Picture != 0;
    case kElemSmallIcons:
      return std::any_of(e.SmallIcons.begin(), e.SmallIcons.end(), [](uint32_t n) { return n != 0; });
    case kElemHasDescription: return e.HasDescription != 0;
    default: return false;
  }
}

// The field's stored bytes, exactly its width.
std::string EncodeField(const CatalogElement& e, uint16_t f) {
  std::string out;
  const uint16_t width = kCatalogFieldWidths[f];
  if (IsTextField(f)) {
    PutFixedText(&out, FitText(*TextOf(e, f), width), width);
    return out;
  }
  switch (f) {
    case kElemPosition:
      PutInt32(&out, e.Lon);
      PutInt32(&out, e.Lat);
      break;
    case kElemZoneKind: PutFixed8(&out, e.ZoneKind); break;
    case kElemCategory: PutFixed8(&out, e.Category); break;
    case kElemHouseNumber: PutFixed16(&out, e.HouseNumber); break;
    case kElemPhonePrefix: PutFixed16(&out, e.PhonePrefix); break;
    case kElemParam3: PutDouble(&out, e.Param3); break;
    case kElemParam4: PutDouble(&out, e.Param4); break;
    case kElemPrice: PutFixed32(&out, e.Price); break;
    case kElemHours:
      for (uint8_t b : e.Hours) PutFixed8(&out, b);
      break;
    case kElemIcon: PutFixed32(&out, e.Icon); break;
    case kElemPicture: PutFixed32(&out, e.Picture); break;
    case kElemSmallIcons:
      for (uint32_t n : e.SmallIcons) PutFixed32(&out, n);
      break;
    case kElemHasDescription: PutFixed32(&out, e.HasDescription); break;
    default: break;
  }
  // Guarantees the promised length whatever the switch appended. WriteElement advances by the size
  // of this string but reserves space from the width table, so the two must agree.
  out.resize(width, '\0');
  return out;
}

// Decodes one stored field (at least its width) into the element.
void DecodeField(const char* p, uint16_t f, CatalogElement* e) {
  if (IsTextField(f)) {
    const uint16_t width = kCatalogFieldWidths[f];
    const void* zero = std::memchr(p, 0, width);
    // A text that fills its width without a terminator loses its last byte: eight non-zero bytes
    // of postal code decode to seven characters. This gives the same limit as FitText on the
    // writing side.
    const size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - p) : width - 1u;
    TextOf(*e, f)->assign(p, n);
    return;
  }
  // The reader is bounded by the declared width, not by the real length of the data, so callers
  // must check that `p` has that many bytes, as ReadElement and FieldBytes do.
  ByteReader in(p, kCatalogFieldWidths[f]);
  switch (f) {
    case kElemPosition:
      in.ReadI32(&e->Lon);
      in.ReadI32(&e->Lat);
      break;
    case kElemZoneKind: in.ReadU8(&e->ZoneKind); break;
    case kElemCategory: in.ReadU8(&e->Category); break;
    case kElemHouseNumber: in.ReadU16(&e->HouseNumber); break;
    case kElemPhonePrefix: in.ReadU16(&e->PhonePrefix); break;
    case kElemParam3: in.ReadDouble(&e->Param3); break;
    case kElemParam4: in.ReadDouble(&e->Param4); break;
    case kElemPrice: in.ReadU32(&e->Price); break;
    case kElemHours:
      for (uint8_t& b : e->Hours) in.ReadU8(&b);
      break;
    case kElemIcon: in.ReadU32(&e->Icon); break;
    case kElemPicture: in.ReadU32(&e->Picture); break;
    case kElemSmallIcons:
      for (uint32_t& n : e->SmallIcons) in.ReadU32(&n);
      break;
    case kElemHasDescription: in.ReadU32(&e->HasDescription); break;
    default: break;
  }
}

}  // namespace

void CatalogElement::Clear() {
  *this = CatalogElement();
  // The default member values are kNoCoordinate, so the coordinates have to be zeroed after the
  // assignment, not before it.
  Lon = 0;
  Lat = 0;
}

// Declares width and name of every field to the base store, so that they are known before Create
// or Open is called. The table's own element starts in the reader's cleared state, with
// coordinates 0 rather than kNoCoordinate.
CCatalogTable::CCatalogTable(Env* env) : CBlockStore(kCatalogFieldCount, env) {
  for (uint16_t f = 0; f < kCatalogFieldCount; ++f) {
    SetFieldSize(f, kCatalogFieldWidths[f]);
    SetFieldName(f, kFieldNames[f]);
  }
  SetDisplayName("Catalogo");
  own_.Clear();
}

CCatalogTable::~CCatalogTable() = default;

// Splits each budget between two kinds of block: budget * 3 / 200000 is three quarters of it
// divided by BlockSize, budget / 8000 a quarter of it divided by IDBlockSize. A budget of 1000000
// gives 15 blocks and 125 id blocks. budget1 sets the starting counts, budget2 the maximum counts.
BlockStoreDefinition CCatalogTable::NewDefinition(const std::string& prefix, const std::vector<uint16_t>& fixed_fields,
                                                  const std::vector<uint16_t>& optional_fields, uint32_t budget1,
                                                  uint32_t budget2) {
  // Clamps before narrowing to 16 bits, so a large count becomes 65535 instead of wrapping, and a
  // small budget still gives one block: 50000 * 3 / 200000 is 0 and becomes 1.
  auto at_least_one = [](uint64_t v) { return static_cast<uint16_t>(std::clamp<uint64_t>(v, 1, 0xFFFF)); };
  BlockStoreDefinition d;
  d.BlockSize = 50000;
  // Widened to 64 bits first, since three times a budget above 1431655765 would overflow 32 bits.
  d.StartBlocks = at_least_one(static_cast<uint64_t>(budget1) * 3 / 200000);
  d.MaxBlocks = at_least_one(static_cast<uint64_t>(budget2) * 3 / 200000);
  d.BlocksNum = 0;
  d.BlockBits = 16;
  d.OffsetBits = 16;
  d.IDBlockSize = 2000;
  d.StartIDBlocks = at_least_one(budget1 / 8000);
  d.MaxIDBlocks = at_least_one(budget2 / 8000);
  d.IDBlocksNum = 0;
  uint32_t fixed_size = 0;
  for (uint16_t f : fixed_fields) fixed_size += f < kCatalogFieldCount ? kCatalogFieldWidths[f] : 0;
  d.FixPartSize = static_cast<uint16_t>(fixed_size);
  d.FixFields = fixed_fields;
  // One presence bit per optional field, rounded up to whole bytes: 0 fields need 0 bytes, 8 need
  // 1, and all 22 would need 3.
  d.VarPartSize = static_cast<uint8_t>((optional_fields.size() + 7) / 8);
  d.VarFields = optional_fields;
  d.FreeBlock = 0;
  d.FreeOffset = 0;
  // The block number fills the name to eight characters: "00004%03hu.".
  const int digits = std::max(1, 8 - static_cast<int>(prefix.size()));
  // The number is padded with zeros to the remaining width; a prefix of eight or more characters
  // still gets at least one digit.
  d.FileMask = prefix + "%0" + std::to_string(digits) + "hu.";
  d.Extension = "cat";
  d.IDExt = "cai";
  // Together with Extension this makes prefix + "def.cat", the name that Open builds for itself;
  // change both together.
  d.DefnFile = prefix + "def.";
  return d;
}

int CCatalogTable::Create(const std::string& main_folder, const std::string& temp_folder,
                          const std::string& backup_folder, const std::string& prefix,
                          const std::vector<uint16_t>& fixed_fields, const std::vector<uint16_t>& optional_fields,
                          uint32_t budget1, uint32_t budget2) {
  return Setup(main_folder, temp_folder, backup_folder,
               NewDefinition(prefix, fixed_fields, optional_fields, budget1, budget2), 0);
}

int CCatalogTable::Open(const std::string& main_folder, const std::string& temp_folder,
                        const std::string& backup_folder, const std::string& prefix, uint32_t budget1,
                        uint32_t budget2) {
  return CBlockStore::Open(main_folder, temp_folder, backup_folder, prefix + "def.cat", budget1, budget2, 0);
}

bool CCatalogTable::ReadElement(uint32_t id, CatalogElement* element) {
  if (element == nullptr) element = &own_;
  // Cleared before any check, so a failed read cannot leave values of a previously read record in
  // a reused element.
  element->Clear();
  element->Id = id;
  if (!is_open() || Exists(id) == 0) return false;
  uint16_t f = kNoField;
  if (FirstField(id, &f) != 0) return false;
  while (f != kNoField) {
    // NextField returns the current field and moves `f` on to the next one, so the number is saved
    // first. This is also why the `continue` below cannot loop forever on a skipped field.
    const uint16_t n = f;
    RecordView v = NextField(&f);
    // Unknown field numbers, fields without data and fields shorter than their width are skipped
    // and keep their cleared value; the rest of the record is still read.
    if (n >= kCatalogFieldCount || !v || v.size() < kCatalogFieldWidths[n]) continue;
    DecodeField(v.data(), n, element);
  }
  return true;
}

// Works in two passes because WriteRecord needs the final size: the first finds which optional
// fields are set and adds up their widths, the second encodes into the span. Id 0 is refused.
int CCatalogTable::WriteElement(uint32_t id, const CatalogElement& element) {
  if (!is_open() || id == 0) return kBlockStoreWriteFailed;
  const BlockStoreDefinition& d = definition();
  // Example: with price and description flag optional, the fixed part is 474 bytes plus 1 presence
  // byte. An element with only the price set then takes 475 + 4 = 479 bytes.
  uint32_t size = static_cast<uint32_t>(d.FixPartSize) + d.VarPartSize;
  std::vector<uint16_t> present;
  for (uint16_t f : d.VarFields) {
    if (f < kCatalogFieldCount && IsSet(element, f)) {
      size += kCatalogFieldWidths[f];
      present.push_back(f);
    }
  }
  WriteSpan w = WriteRecord(id, size);
  // A missing span must never be reported as 0, which means success, so a general code stands in
  // when the store has recorded no error.
  if (!w) return last_error() != 0 ? last_error() : kBlockStoreWriteFailed;
  char* p = w.data();
  // Fixed fields are written even when they hold zero or empty values, since their place exists in
  // every record.
  for (uint16_t f : d.FixFields) {
    if (f >= kCatalogFieldCount) continue;
    const std::string bytes = EncodeField(element, f);
    std::memcpy(p + field(f).offset, bytes.data(), bytes.size());
  }
  char* presence = p + d.FixPartSize;
  // The bits are ORed in one at a time below, so the presence bytes have to start from zero.
  std::memset(presence, 0, d.VarPartSize);
  uint32_t pos = VarPartStart();
  // `present` keeps the order of VarFields. The optional fields are packed without gaps or stored
  // offsets, so only this order and the presence bits tell a reader where each one lies.
  for (uint16_t f : present) {
    const std::string bytes = EncodeField(element, f);
    presence[field(f).byte] = static_cast<char>(static_cast<uint8_t>(presence[field(f).byte]) | field(f).mask);
    std::memcpy(p + pos, bytes.data(), bytes.size());
    pos += static_cast<uint32_t>(bytes.size());
  }
  return 0;
}

// An empty result stands for every failure: closed table, undefined field, unreadable record or
// data shorter than the width. Any other result has at least the full width, which lets the
// getters decode at fixed offsets without a further check.
std::string CCatalogTable::FieldBytes(uint32_t id, uint16_t field) {
  std::string out;
  if (!is_open() || !IsDefined(field) || !ReadFieldCopy(id, field, &out)) return {};
  if (out.size() < kCatalogFieldWidths[field]) return {};
  return out;
}

std::string CCatalogTable::GetName(uint32_t id) {
  CatalogElement e;
  const std::string b = FieldBytes(id, kElemName);
  // Goes through DecodeField to apply the same terminator rule as ReadElement; without bytes the
  // fresh element's empty name is returned.
  if (!b.empty()) DecodeField(b.data(), kElemName, &e);
  return e.Name;
}

int32_t CCatalogTable::GetLongitude(uint32_t id) {
  // Asked separately because FieldBytes returns an empty string both for a table without the field
  // and for a record without a value, and the two need different results.
  if (!IsDefined(kElemPosition)) return 0;
  const std::string b = FieldBytes(id, kElemPosition);
  return b.empty() ? kNoCoordinate : static_cast<int32_t>(DecodeFixed32(b.data()));
}

int32_t CCatalogTable::GetLatitude(uint32_t id) {
  if (!IsDefined(kElemPosition)) return 0;
  const std::string b = FieldBytes(id, kElemPosition);
  // Latitude is the second i32 of the field, 4 bytes after the longitude.
  return b.empty() ? kNoCoordinate : static_cast<int32_t>(DecodeFixed32(b.data() + 4));
}

std::string CCatalogTable::GetStreet(uint32_t id) {
  CatalogElement e;
  const std::string b = FieldBytes(id, kElemStreet);
  if (!b.empty()) DecodeField(b.data(), kElemStreet, &e);
  return e.Street;
}

std::string CCatalogTable::GetZoneName(uint32_t id) {
  CatalogElement e;
  const std::string b = FieldBytes(id, kElemZoneName);
  if (!b.empty()) DecodeField(b.data(), kElemZoneName, &e);
  return e.ZoneName;
}

uint16_t CCatalogTable::GetHouseNumber(uint32_t id) {
  const std::string b = FieldBytes(id, kElemHouseNumber);
  // 0 is also the value IsSet treats as not stored, so a number dropped from an optional field
  // reads back unchanged.
  return b.empty() ? 0 : DecodeFixed16(b.data());
}

uint32_t CCatalogTable::GetHasDescription(uint32_t id) {
  const std::string b = FieldBytes(id, kElemHasDescription);
  return b.empty() ? 0 : DecodeFixed32(b.data());
}

int CCatalogTable::SetHasDescription(uint32_t id, uint32_t value) {
  if (!is_open() || !IsDefined(kElemHasDescription)) return kBlockStoreWriteFailed;
  // Never creates a record for an id that has none.
  if (Exists(id) == 0) return kBlockStoreReadFailed;
  // Empty bytes remove an optional field, in line with IsSet, which does not store a 0. A fixed
  // field has its place in every record and gets four zero bytes instead.
  if (value == 0 && !IsFixed(kElemHasDescription)) return SetField(id, kElemHasDescription, {});
  std::string bytes;
  PutFixed32(&bytes, value);
  return SetField(id, kElemHasDescription, bytes);
}

int CCatalogTable::SetPosition(uint32_t id, int32_t lon, int32_t lat) {
  if (!is_open() || !IsDefined(kElemPosition)) return kBlockStoreWriteFailed;
  if (Exists(id) == 0) return kBlockStoreReadFailed;
  // The same byte order as EncodeField, longitude first. The values are stored as given, with no
  // special case for kNoCoordinate.
  std::string bytes;
  PutInt32(&bytes, lon);
  PutInt32(&bytes, lat);
  return SetField(id, kElemPosition, bytes);
}

}  // namespace tebin
