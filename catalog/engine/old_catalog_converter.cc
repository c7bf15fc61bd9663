// Files of the previous catalog format (little-endian; texts zero-terminated
// inside their fields, a text filling its field is taken whole).
//
// catalog.dat: u16 record count, then 128-byte records:
//   0 u16 in use | 2 u16 parent (1-based record number) | 4 char[31] name |
//   35 char[9] element file base name | 44 u16 icon (old picture number) |
//   46 4 x char[11] parameter names | 90 u16 label field | 92 u16 label width |
//   94 u16 label height | 96 32 bytes not read
//
// bmplist.dat: 64-byte entries to the end of the file, no count:
//   0 2 bytes not read | 2 char[62] file name (a backslash: a full path)
//   A last entry shorter than 64 bytes is taken zero-padded.
//
// <element file>.dat: u16 record count, then 512-byte records:
//   0 u16 in use | 2 char[32] name | 34 i32 lon | 38 i32 lat |
//   42 u16 house number | 44 2 not read | 46 char[9] telephone | 55 char[9] fax |
//   64 char[26] contact | 90 i32 parameter 3 | 94 i32 parameter 4 |
//   98 u32 price | 102 8 bytes hours | 110 char[26] parameter 1 |
//   136 char[26] parameter 2 | 162 u16 own icon | 164 u16 picture |
//   166 u32 postal code | 170 10 x u16 small icons | 190 char[186] description |
//   376 char[46] locality | 422 char[49] street | 471 u8 category |
//   472 char[40] town
#include "catalog/engine/old_catalog_converter.h"

#include <cstdio>
#include <new>

#include "netdb/db/net_db.h"
#include "catalog/engine/catalog_set.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/paths.h"
#include "foundation/util/file_utils.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {

namespace {

void Stop(const std::string& text) { ShowMessageBox(text, MB_OK | MB_ICONSTOP); }

// A message of the string table with `values` in its "%s" marks; the Italian
// text where no table is loaded (engine tests).
std::string Text(uint32_t id, const char* italian, std::initializer_list<std::string_view> values = {}) {
  return FillPlaceholders(LoadResString(id, italian), values);
}

std::string NoMemoryText() {
  return LoadResString(res::kStrGisAddNoMemory, "Memoria insufficiente per\naggiungere altri dati!");
}

bool IsSafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

bool OldCatalogRecord::Decode(const char* p) {
  ByteReader in(p, kSize);
  in.ReadU16(&in_use);
  in.ReadU16(&parent);
  in.ReadFixedText(31, &name);
  in.ReadFixedText(9, &element_file);
  in.ReadU16(&icon);
  for (std::string& s : params) in.ReadFixedText(11, &s);
  in.ReadU16(&label_field);
  in.ReadU16(&label_width);
  in.ReadU16(&label_height);
  return in.ok();
}

bool OldElementRecord::Decode(const char* p) {
  ByteReader in(p, kSize);
  in.ReadU16(&in_use);
  in.ReadFixedText(32, &name);
  in.ReadI32(&lon);
  in.ReadI32(&lat);
  in.ReadU16(&house_number);
  in.Skip(2);
  in.ReadFixedText(9, &phone);
  in.ReadFixedText(9, &fax);
  in.ReadFixedText(26, &contact);
  in.ReadI32(&param3);
  in.ReadI32(&param4);
  in.ReadU32(&price);
  for (uint8_t& b : hours) in.ReadU8(&b);
  in.ReadFixedText(26, &param1);
  in.ReadFixedText(26, &param2);
  in.ReadU16(&icon);
  in.ReadU16(&picture);
  in.ReadU32(&post_code);
  for (uint16_t& n : small_icons) in.ReadU16(&n);
  in.ReadFixedText(186, &description);
  in.ReadFixedText(46, &locality);
  in.ReadFixedText(49, &street);
  in.ReadU8(&category);
  in.ReadFixedText(40, &town);
  return in.ok();
}

CCatalogConverter::CCatalogConverter(CCatalogSet& set, std::string image_folder, CNetDB* db, Env* env)
    : set_(set), image_folder_(std::move(image_folder)), db_(db), env_(env ? env : Env::Default()) {}

void CCatalogConverter::Run(ConverterPrompts& prompts) {
  std::string path;
  if (!prompts.ChooseOldCatalogFile(&path)) return;
  const std::string folder = FolderOf(FromWindowsPath(path));
  if (!CheckFolder(folder)) return;
  std::string picture_path;
  if (!prompts.ChooseOldPictureFolder(&picture_path)) return;
  const uint16_t count = ConvertFolder(folder, FolderOf(FromWindowsPath(picture_path)));
  if (count != 0xFFFF) {
    ShowMessageBox(Text(res::kStrCatalogsImported, "Operazione terminata: %s cataloghi importati",
                        {std::to_string(count)}),
                   MB_OK);
  }
}

uint16_t CCatalogConverter::ConvertFolder(const std::string& old_catalog_folder,
                                          const std::string& old_picture_folder) {
  old_folder_ = WithTrailingSlash(old_catalog_folder);
  picture_folder_ = WithTrailingSlash(old_picture_folder);
  const std::string converting = Text(res::kStrConvertingCatalogs, "Conversione cataloghi");
  // The status line reads "Pronto" again when the run ends, however it ends.
  BusyScope busy(converting);
  if (!ReadOldCatalogs(old_folder_) || !ReadOldPictureList(old_folder_)) return 0xFFFF;
  ShowStatusProgress(static_cast<int32_t>(old_catalogs_.size()), converting);
  uint16_t imported = 0;
  for (size_t i = 0; i < old_catalogs_.size(); ++i) {
    const OldCatalogRecord& r = old_catalogs_[i];
    if (r.in_use == 0 || set_.FindCatalogByName(r.name) != 0) continue;
    if (ConvertCatalog(i)) ++imported;
    StepStatusProgress(static_cast<int32_t>(i));
  }
  HideStatusProgress();
  return imported;
}

bool CCatalogConverter::CheckFolder(const std::string& folder) {
  if (!env_->FileExists(ResolvePath(JoinPath(folder, "catalog.dat"), env_))) {
    Stop(Text(res::kStrNoOldCatalogs, "Il percorso specificato non contiene cataloghi 2.0"));
    return false;
  }
  return true;
}

bool CCatalogConverter::ReadOldCatalogs(const std::string& folder) {
  old_catalogs_.clear();
  std::string bytes;
  if (!env_->ReadFileToString(ResolvePath(JoinPath(folder, "catalog.dat"), env_), &bytes)) {
    Stop(Text(res::kStrOldDefinitionUnopened, "Non riesco ad aprire il file di definizione dei cataloghi"));
    return false;
  }
  // The count must be matched by whole records in the file.
  if (bytes.size() < 2 ||
      static_cast<uint64_t>(DecodeFixed16(bytes.data())) * OldCatalogRecord::kSize > bytes.size() - 2) {
    Stop(Text(res::kStrOldDefinitionUnread, "Errore di lettura del file di definizione dei cataloghi"));
    return false;
  }
  const uint16_t count = DecodeFixed16(bytes.data());
  try {
    old_catalogs_.resize(count);
  } catch (const std::bad_alloc&) {
    Stop(NoMemoryText());
    return false;
  }
  for (uint16_t i = 0; i < count; ++i) {
    OldCatalogRecord& r = old_catalogs_[i];
    r.Decode(bytes.data() + 2 + static_cast<size_t>(i) * OldCatalogRecord::kSize);
    if (r.label_field > 35) r.label_field = r.label_width = r.label_height = 0;
  }
  return true;
}

bool CCatalogConverter::ReadOldPictureList(const std::string& folder) {
  old_pictures_.clear();
  std::string bytes;
  if (!env_->ReadFileToString(ResolvePath(JoinPath(folder, "bmplist.dat"), env_), &bytes)) {
    Stop(Text(res::kStrOldPicturesUnopened, "Non riesco ad aprire il file delle immagini"));
    return false;
  }
  try {
    for (size_t pos = 0; pos < bytes.size(); pos += 64) {
      std::string entry = bytes.substr(pos, 64);
      entry.resize(64, '\0');
      ByteReader in(entry);
      std::string name;
      in.Skip(2);
      in.ReadFixedText(62, &name);
      old_pictures_.push_back(std::move(name));
    }
  } catch (const std::bad_alloc&) {
    old_pictures_.clear();
    Stop(NoMemoryText());
    return false;
  }
  return true;
}

std::string CCatalogConverter::ResolveOldPicturePath(const std::string& name) const {
  if (name.find('\\') != std::string::npos) return ResolvePath(FromWindowsPath(name), env_);
  return ResolvePath(picture_folder_ + name, env_);
}

bool CCatalogConverter::ImportPicture(std::string* path) {
  const std::string bare = FileNameOf(*path);
  if (!IsSafeName(bare)) {
    Stop(Text(res::kStrOldPictureUncopied, "Non riesco a copiare il file immagine %s", {*path}));
    return false;
  }
  const std::string target = image_folder_ + bare;
  if (target != *path && CopyFileIfDifferent(*path, target, env_) != 0) {
    Stop(Text(res::kStrOldPictureUncopied, "Non riesco a copiare il file immagine %s", {*path}));
    return false;
  }
  *path = bare;
  return true;
}

bool CCatalogConverter::ImportNumbered(uint16_t n, uint32_t* number) {
  *number = 0;
  if (n == 0 || n > old_pictures_.size() || old_pictures_[n - 1u].empty()) return true;
  std::string path = ResolveOldPicturePath(old_pictures_[n - 1u]);
  if (!ImportPicture(&path)) return false;
  return set_.AddPictureName(path, number) == kCatalogOk;
}

bool CCatalogConverter::BuildCatalogRecord(const OldCatalogRecord& old, CatalogRecord* record) {
  *record = CatalogRecord();
  if (old.parent != 0) {
    const std::string parent_name = old.parent <= old_catalogs_.size() ? old_catalogs_[old.parent - 1u].name : "";
    const uint16_t parent = parent_name.empty() ? 0 : set_.FindCatalogByName(parent_name);
    if (parent == 0) {
      Stop(Text(res::kStrOldParentMissing, "Impossibile convertire il catalogo %s:\nnon trovo il catalogo padre %s",
                            {old.name, parent_name}));
      return false;
    }
    record->Parent = parent;
  }
  record->Name = old.name;
  record->ParamName = old.params;
  record->LabelField = old.label_field;
  record->LabelWidth = old.label_width;
  record->LabelHeight = old.label_height;
  record->Flags = CatalogRecord::kDrawIconFlag;
  return true;
}

bool CCatalogConverter::ReadOldElements(const std::string& folder, size_t index) {
  old_elements_.clear();
  const std::string& base = old_catalogs_[index].element_file;
  const std::string path = ResolvePath(JoinPath(folder, base + ".dat"), env_);
  std::string bytes;
  // The base name comes from the file: it must name a file of the folder.
  if (!IsSafeName(base) || !env_->ReadFileToString(path, &bytes)) {
    Stop(Text(res::kStrOldCatalogUnopened, "Non riesco ad aprire il catalogo %s", {path}));
    return false;
  }
  if (bytes.size() < 2 ||
      static_cast<uint64_t>(DecodeFixed16(bytes.data())) * OldElementRecord::kSize > bytes.size() - 2) {
    Stop(Text(res::kStrOldCatalogUnread, "Errore di lettura del catalogo %s", {path}));
    return false;
  }
  const uint16_t count = DecodeFixed16(bytes.data());
  try {
    old_elements_.resize(count);
  } catch (const std::bad_alloc&) {
    Stop(NoMemoryText());
    return false;
  }
  for (uint16_t i = 0; i < count; ++i) {
    old_elements_[i].Decode(bytes.data() + 2 + static_cast<size_t>(i) * OldElementRecord::kSize);
  }
  return true;
}

bool CCatalogConverter::ConvertElement(const OldElementRecord& old, CatalogElement* e) {
  *e = CatalogElement();
  e->Name = old.name;
  e->Lon = old.lon;
  e->Lat = old.lat;
  e->HouseNumber = old.house_number;
  e->Phone = old.phone;
  e->Fax = old.fax;
  e->Contact = old.contact;
  e->Param3 = static_cast<double>(old.param3);
  e->Param4 = static_cast<double>(old.param4);
  e->Price = old.price;
  e->Hours = old.hours;
  e->Param1 = old.param1;
  e->Param2 = old.param2;
  e->PostCode = std::to_string(old.post_code);
  e->Street = old.street;
  e->Category = old.category;
  if (!ImportNumbered(old.icon, &e->Icon) || !ImportNumbered(old.picture, &e->Picture)) return false;
  for (size_t i = 0; i < old.small_icons.size(); ++i) {
    if (!ImportNumbered(old.small_icons[i], &e->SmallIcons[i])) return false;
  }
  if (old.locality.empty() && old.town.empty()) return true;
  const uint32_t town = db_ && db_->is_open() ? db_->ScanTownsByName(old.town) : 0;
  TownRecord t;
  if (town == 0 || db_->GetTown(town, &t) != 0) {
    Stop(Text(res::kStrOldTownMissing, "Impossibile convertire l'elemento di nome <%s>:\nnon trovo la citt\xE0 %s",
              {old.name, old.town}));
    return false;
  }
  if (!old.locality.empty()) {
    e->ZoneName = old.locality + "," + old.town;
    e->ZoneKind = 1;
  } else {
    ShireRecord s;
    e->ZoneName = t.name + "," + (t.shire_id != 0 && db_->GetShire(t.shire_id, &s) == 0 ? s.name : std::string());
    e->ZoneKind = 2;
  }
  e->PhonePrefix = t.area_code;
  return true;
}

bool CCatalogConverter::ConvertCatalog(size_t index) {
  CatalogRecord record;
  if (!BuildCatalogRecord(old_catalogs_[index], &record)) return false;
  std::string icon;
  const uint16_t n = old_catalogs_[index].icon;
  if (n != 0 && n <= old_pictures_.size() && !old_pictures_[n - 1u].empty()) {
    icon = ResolveOldPicturePath(old_pictures_[n - 1u]);
    if (!ImportPicture(&icon)) return false;
  }
  if (set_.AddCatalog(&record, icon) != kCatalogOk) {
    Stop(Text(res::kStrNoMemoryForCatalog, "Memoria insufficiente per aggiungere un catalogo"));
    return false;
  }
  if (!ReadOldElements(old_folder_, index)) return false;
  for (const OldElementRecord& old : old_elements_) {
    if (old.in_use == 0) continue;
    CatalogElement e;
    if (!ConvertElement(old, &e)) continue;
    if (set_.AddElement(record.Id, &e) != kCatalogOk) {
      Stop(Text(res::kStrNoMemoryForElement, "Memoria insufficiente per aggiungere un elemento"));
      continue;
    }
    if (old.description.empty()) continue;
    CCatalogTable* table = nullptr;
    if (set_.WriteDescription(record.Id, e.Id, old.description) != kCatalogOk ||
        set_.OpenTable(record.Id, &table) != kCatalogOk || table->SetHasDescription(e.Id, 1) != 0) {
      Stop(Text(res::kStrOldDescriptionUnsaved, "Non riesco a salvare la descrizione dell'elemento di nome <%s>",
                {old.name}));
    }
  }
  old_elements_.clear();
  return true;
}

}  // namespace tebin
