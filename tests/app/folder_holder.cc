// Another program that takes a network folder as the program's own network
// open does: `folder_holder FOLDER READY_FILE`. Holding the folder's lock, it
// makes READY_FILE and waits to be ended; finding the folder held already it
// ends at once with 3 (4: the folder cannot be opened, 2: bad arguments).
#include <unistd.h>

#include <fstream>

#include "tebin/core/folder_lock.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  tebin::FolderLock lock;
  switch (lock.Lock(argv[1])) {
    case tebin::FolderLock::Result::kHeld: return 3;
    case tebin::FolderLock::Result::kUnavailable: return 4;
    case tebin::FolderLock::Result::kLocked: break;
  }
  { std::ofstream ready(argv[2]); }
  for (;;) ::pause();
}
