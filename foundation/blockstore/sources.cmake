list(APPEND FOUNDATION_SOURCES
  blockstore/block_buffers.cc
  blockstore/block_cache.cc
  blockstore/block_file_handles.cc
  blockstore/block_store.cc
  blockstore/block_store_save.cc
  blockstore/definition.cc
  blockstore/descriptor_limit.cc
  blockstore/file_commit.cc
  blockstore/file_ops.cc
  blockstore/key_slot_index.cc
  blockstore/list_index.cc
  blockstore/file_failures.cc
  blockstore/record_layout.cc
)
