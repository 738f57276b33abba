#pragma once
// Key-value store files: each file holds one JSON object. The host keeps one in-memory copy per
// path, shared by every window, so a key set in one window is seen by the next read in another.
// Store files are ".json" files inside one folder (the app's configuration folder) and nowhere
// else: every operation refuses any other path with HostError.
//
// A copy changed since it was last loaded or saved holds a window's write in progress (a set, an
// erase or a reset that its save is about to follow). Loading the file then reads and checks it
// but keeps the copy: a window opening while another signs out must not bring the signed-out
// account back into the copy that the sign-out then saves.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace shell {

class StoreFiles {
 public:
  using json = nlohmann::json;

  explicit StoreFiles(std::filesystem::path root);

  // Removes the temporary files of saves that never completed (the process was killed
  // mid-save). Call at start, before the first save; returns how many it removed.
  int remove_stale_temporaries() const;

  // Replaces the copy of `path` with the file's object, unless the copy holds unsaved changes.
  // A missing, empty, over-large, unparsable, too deeply nested or non-object file throws
  // HostError and leaves the copy unchanged; an unreadable file that exists is first kept beside
  // it as "<name>.unreadable" so a later save cannot destroy it.
  void load(const std::string& path);
  // Writes the copy of `path` to disk atomically, one top-level member per line; throws
  // HostError on failure (the copy then still counts as changed).
  void save(const std::string& path);

  json get(const std::string& path, const std::string& key) const;  // null when absent
  void set(const std::string& path, const std::string& key, json value);
  void erase(const std::string& path, const std::string& key);
  void reset(const std::string& path);

 private:
  // The checked absolute path of a store file; the key of its copy.
  std::string checked(const std::string& path) const;

  struct Copy {
    json object = json::object();
    bool unsaved = false;  // changed since the last load or save
  };

  // The copy of `path` (checked), made empty when there is none yet, marked as changed.
  json& changed_copy(const std::string& path);

  std::filesystem::path root_;
  std::map<std::string, Copy> copies_;
};

// The text of a store file: one top-level member per line, values written compactly, so that
// the size stays proportional to the object whatever its nesting.
std::string store_text(const nlohmann::json& object);

}  // namespace shell
