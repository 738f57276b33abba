#pragma once
// Key-value store files: each file holds one JSON object. The host keeps one in-memory copy per
// path, shared by every window, so a key set in one window is seen by the next read in another.

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace shell {

class StoreFiles {
 public:
  using json = nlohmann::json;

  // Replaces the copy of `path` with the file's object. A missing, empty, unparsable or
  // non-object file throws HostError and leaves the copy unchanged; an unreadable file that
  // exists is first kept beside it as "<name>.unreadable" so a later save cannot destroy it.
  void load(const std::string& path);
  // Writes the copy of `path` to disk atomically; throws HostError on failure.
  void save(const std::string& path) const;

  json get(const std::string& path, const std::string& key) const;  // null when absent
  void set(const std::string& path, const std::string& key, json value);
  void erase(const std::string& path, const std::string& key);
  void reset(const std::string& path);

 private:
  std::map<std::string, json> copies_;
};

}  // namespace shell
