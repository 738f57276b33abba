#include "store.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "atomic_file.h"
#include "confined_path.h"
#include "error.h"
#include "json_limits.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

// A settings record is a few hundred bytes; anything near this is not one of ours.
constexpr std::uintmax_t kMaxStoreFileBytes = 8 << 20;
constexpr std::string_view kStoreExtension = ".json";

void keep_unreadable_copy(const std::string& path) {
  std::error_code ec;
  fs::copy_file(path, path + ".unreadable", fs::copy_options::overwrite_existing, ec);
}

// ".<name>.json.XXXXXX", as write_file_atomically names its temporary files (mkstemp suffix).
bool is_store_temporary(const std::string& name) {
  constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
  if (name.size() <= 1 + kStoreExtension.size() + kSuffix || name.front() != '.') return false;
  const std::string_view stem(name.data(), name.size() - kSuffix);
  const std::string_view suffix(name.data() + name.size() - kSuffix, kSuffix);
  return stem.ends_with(kStoreExtension) && suffix.front() == '.' &&
         std::all_of(suffix.begin() + 1, suffix.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

std::string store_text(const nlohmann::json& object) {
  if (!object.is_object() || object.empty()) return object.is_object() ? "{}" : object.dump();
  std::string text = "{";
  const char* separator = "\n  ";
  for (const auto& [key, value] : object.items()) {
    text += separator;
    text += nlohmann::json(key).dump();
    text += ": ";
    text += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    separator = ",\n  ";
  }
  return text + "\n}";
}

StoreFiles::StoreFiles(fs::path root) : root_(std::move(root)) {}

int StoreFiles::remove_stale_temporaries() const {
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(
           root_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || !is_store_temporary(it->path().filename().string())) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

std::string StoreFiles::checked(const std::string& path) const {
  const fs::path resolved = confined_path(root_, path, "The store file");
  const std::string name = resolved.filename().string();
  if (!name.ends_with(kStoreExtension) || name.size() == kStoreExtension.size() ||
      name.front() == '.') {
    throw HostError("The store file " + resolved.string() +
                    " must be named <name>.json (a name not starting with \".\")");
  }
  return resolved.string();
}

void StoreFiles::load(const std::string& requested) {
  const std::string path = checked(requested);
  auto unreadable = [&](const std::string& reason) {
    keep_unreadable_copy(path);
    throw HostError("Cannot load " + path + ": " + reason);
  };

  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (!fs::exists(status)) throw HostError("Cannot read " + path + ": " + std::strerror(ENOENT));
  if (ec) throw HostError("Cannot read " + path + ": " + ec.message());
  // Reading a FIFO or a device would block the event loop for as long as it pleases.
  if (!fs::is_regular_file(status)) throw HostError("Cannot read " + path + ": not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError("Cannot read " + path + ": " + std::strerror(errno));
  std::string text;
  text.resize(kMaxStoreFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw HostError("Cannot read " + path + ": " + std::strerror(errno));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.empty()) throw HostError("Cannot load " + path + ": the file is empty");
  if (text.size() > kMaxStoreFileBytes) {
    unreadable("the file is larger than " + std::to_string(kMaxStoreFileBytes >> 20) + " MiB");
  }

  BoundedJson parsed = parse_bounded_json(text);
  if (!parsed.error.empty()) unreadable("the file is " + parsed.error);
  if (!parsed.value.is_object()) unreadable("the file does not hold a JSON object");
  copies_[path] = std::move(parsed.value);
}

void StoreFiles::save(const std::string& requested) const {
  const std::string path = checked(requested);
  auto it = copies_.find(path);
  write_file_atomically(path, store_text(it == copies_.end() ? json::object() : it->second));
}

StoreFiles::json StoreFiles::get(const std::string& path, const std::string& key) const {
  auto it = copies_.find(checked(path));
  if (it == copies_.end()) return nullptr;
  auto value = it->second.find(key);
  return value == it->second.end() ? json(nullptr) : *value;
}

void StoreFiles::set(const std::string& path, const std::string& key, json value) {
  auto& object = copies_.try_emplace(checked(path), json::object()).first->second;
  object[key] = std::move(value);
}

void StoreFiles::erase(const std::string& path, const std::string& key) {
  auto it = copies_.find(checked(path));
  if (it != copies_.end()) it->second.erase(key);
}

void StoreFiles::reset(const std::string& path) { copies_[checked(path)] = json::object(); }

}  // namespace shell
