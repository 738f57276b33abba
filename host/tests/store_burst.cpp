// Writes a store file as fast as it can, for the kill -9 fault script
// (scripts/fault-store-kill.mjs): each save of record n sets "n" and a payload whose length follows
// from n, and only after save() has returned prints n on its own line. A reader of the file after a
// kill can then tell a torn file (not JSON, or payload and n disagree) from a lost confirmed save
// (n below the last line).
//
// Usage: store_burst FOLDER   (writes FOLDER/setting.json until killed)
#include <cstdio>
#include <string>

#include "shell/error.h"
#include "shell/store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_burst FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string file = folder + "/setting.json";
  shell::StoreFiles store(folder);
  try {
    store.load(file);
  } catch (const shell::HostError&) {
    // first round: no file yet
  }
  long n = store.get(file, "n").is_number_integer() ? store.get(file, "n").get<long>() : 0;
  for (;;) {
    ++n;
    store.set(file, "n", n);
    store.set(file, "payload", std::string(static_cast<size_t>(65536 + n % 4096), 'x'));
    try {
      store.save(file);
    } catch (const shell::HostError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
    std::printf("%ld\n", n);
    std::fflush(stdout);
  }
}
