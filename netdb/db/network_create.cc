#include "netdb/db/network_create.h"

#include <cerrno>

#include "foundation/blockstore/definition.h"
#include "netdb/db/result_codes.h"
#include "tebin/core/coding.h"
#include "tebin/core/disk_full_watch.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {

namespace {

constexpr const char* kIdExtension = "ids";

int WriteWhole(Env* env, const std::string& path, const std::string& bytes) {
  errno = 0;
  if (env->ReplaceFileContents(path, bytes)) return DBERR_OK;
  return IsDiskFullError(errno) ? DBERR_FULL_DISK : DBERR_WRITE;
}

bool MakeDefinition(int table, const std::string& nome, const TableLayout& layout, uint32_t block_size,
                    uint32_t id_block_size, BlockStoreDefinition* def) {
  const TableTraits& traits = GetTableTraits(table);
  uint32_t fixed_size = 0;
  for (uint16_t f : layout.fixed) {
    if (f >= traits.fields.size() || traits.fields[f].length_prefixed) return false;
    fixed_size += traits.fields[f].size;
  }
  for (size_t i = 0; i < layout.optional.size(); ++i) {
    uint16_t f = layout.optional[i];
    if (f >= traits.fields.size()) return false;
    if (traits.fields[f].length_prefixed && i + 1 != layout.optional.size()) return false;
  }
  if (block_size == 0 || block_size > 65536 || fixed_size > block_size) return false;
  *def = BlockStoreDefinition{};
  def->BlockSize = block_size;
  def->BlocksNum = 1;
  def->BlockBits = 16;
  def->OffsetBits = 16;
  def->IDBlockSize = id_block_size;
  def->IDBlocksNum = 0;
  def->FixPartSize = static_cast<uint16_t>(fixed_size);
  def->VarPartSize = static_cast<uint8_t>((layout.optional.size() + 7) / 8);
  def->FreeBlock = 0;
  def->FreeOffset = 0;
  def->FileMask = MakeFileMask(traits.file_prefix);
  def->Extension = traits.extension;
  def->IDExt = kIdExtension;
  def->DefnFile = nome + "def.";
  def->FixFields = layout.fixed;
  def->VarFields = layout.optional;
  return true;
}

}  // namespace

NetworkLayout DefaultNetworkLayout(uint8_t scala) {
  NetworkLayout l;
  for (int t = 0; t < kNetTables; ++t) {
    l.tables[t] = DefaultTableLayout(t, scala);
    l.block_size[t] = (t >= 6 && t <= 9) ? 8192 : 65536;
  }
  return l;
}

std::string TableDefinitionFileName(const std::string& nome, int table) {
  return nome + "def." + GetTableTraits(table).extension;
}

int CreateNetworkFolder(Env* env, const std::string& folder_in, const DBData& header_in,
                        const NetworkLayout& layout) {
  const std::string folder = WithTrailingSlash(folder_in);
  if (!env->CreateDir(folder)) return DBERR_WRITE;
  DBData header = header_in;
  for (int k = 0; k < kNetKinds; ++k) header.LastID[k] = header.TotDel[k] = 0;
  if (header.MajorVersion < kMinMajorVersion) return DBERR_READ;
  uint32_t columns, rows, cells;
  if (!ComputeGridShape(header, &columns, &rows, &cells)) return DBERR_READ;

  for (int t = 0; t < kNetTables; ++t) {
    BlockStoreDefinition def;
    if (!MakeDefinition(t, header.Nome, layout.tables[t], layout.block_size[t], layout.id_block_size, &def)) {
      return DBERR_READ;
    }
    int rc = WriteWhole(env, folder + def.DefinitionFileName(), EncodeDefinition(def));
    if (rc != DBERR_OK) return rc;
    if (GetTableTraits(t).list_header_size != 0) {
      // The node grid: a list-index header of `cells` empty lists.
      std::string bytes;
      PutFixed32(&bytes, cells);
      bytes.append(static_cast<size_t>(cells) * 4, '\0');
      rc = WriteWhole(env, folder + def.DefnFile + "ndh", bytes);
      if (rc != DBERR_OK) return rc;
    }
  }
  static const char* const kIndexFiles[] = {"streets.ndx",  "boroughs.ndx", "towns.ndx", "shires.ndx",
                                            "counties.ndx", "states.ndx",   "nations.ndx"};
  for (const char* name : kIndexFiles) {
    int rc = WriteWhole(env, folder + name, std::string());
    if (rc != DBERR_OK) return rc;
  }
  return WriteWhole(env, folder + "db.dat", EncodeDBData(header));
}

}  // namespace tebin
