#include "store.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "atomic_file.h"
#include "error.h"

namespace shell {
namespace {

void keep_unreadable_copy(const std::string& path) {
  std::error_code ec;
  std::filesystem::copy_file(path, path + ".unreadable",
                             std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace

void StoreFiles::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError("Cannot read " + path + ": " + std::strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) throw HostError("Cannot read " + path + ": " + std::strerror(errno));

  json parsed = json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    if (!text.str().empty()) keep_unreadable_copy(path);
    throw HostError("Cannot load " + path + ": the file does not hold a JSON object");
  }
  copies_[path] = std::move(parsed);
}

void StoreFiles::save(const std::string& path) const {
  auto it = copies_.find(path);
  const json& object = it == copies_.end() ? json::object() : it->second;
  write_file_atomically(path, object.dump(2));
}

StoreFiles::json StoreFiles::get(const std::string& path, const std::string& key) const {
  auto it = copies_.find(path);
  if (it == copies_.end()) return nullptr;
  auto value = it->second.find(key);
  return value == it->second.end() ? json(nullptr) : *value;
}

void StoreFiles::set(const std::string& path, const std::string& key, json value) {
  auto& object = copies_.try_emplace(path, json::object()).first->second;
  object[key] = std::move(value);
}

void StoreFiles::erase(const std::string& path, const std::string& key) {
  auto it = copies_.find(path);
  if (it != copies_.end()) it->second.erase(key);
}

void StoreFiles::reset(const std::string& path) { copies_[path] = json::object(); }

}  // namespace shell
