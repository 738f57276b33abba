/*
 * Keeps JSON objects in memory, one for each checked path, and moves them between memory and disk
 * on request. Reads and edits touch only the copy; load() and save() alone reach the file, so an
 * edit outlives the process only once save() has run. Calls that take a path first go through
 * checked(), whose result keys the map of copies. The `unsaved` flag links them: edits raise it, a
 * finished save lowers it, and load() obeys it.
 */
#include "store.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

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

// A failed copy is ignored through `ec`, so the caller still throws its own reason. An older
// ".unreadable" copy is overwritten.
void keep_unreadable_copy(const std::string& path) {
  std::error_code ec;
  fs::copy_file(path, path + ".unreadable", fs::copy_options::overwrite_existing, ec);
}

// ".<name>.json.XXXXXX", as write_file_atomically names its temporary files (mkstemp suffix).
bool is_store_temporary(const std::string& name) {
  // ".prefs.json.Ab12Cd" has 18 characters: the last 7 are the suffix and the first 11 end in
  // ".json", so it matches. The length must exceed 1 + 5 + 7 = 13, which leaves at least one
  // character of name.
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
  // Only the first member goes without a comma before it, so one member gives no comma at all and
  // the last is never followed by one.
  const char* separator = "\n  ";
  for (const auto& [key, value] : object.items()) {
    text += separator;
    text += nlohmann::json(key).dump();
    text += ": ";
    // Invalid UTF-8 inside a value is written as the replacement character instead of making
    // dump() throw.
    text += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    separator = ",\n  ";
  }
  return text + "\n}";
}

StoreFiles::StoreFiles(fs::path root) : root_(std::move(root)) {}

int StoreFiles::remove_stale_temporaries() const {
  int removed = 0;
  std::error_code ec;
  // A root that cannot be opened sets `ec` and gives 0; a failed step ends the walk with the count
  // so far.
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
  // Refusing a leading dot keeps store names apart from the temporaries, which start with one, so
  // the clean-up cannot take a store file.
  if (!name.ends_with(kStoreExtension) || name.size() == kStoreExtension.size() ||
      name.front() == '.') {
    throw HostError("The store file " + resolved.string() +
                    " must be named <name>.json (a name not starting with \".\")");
  }
  return resolved.string();
}

void StoreFiles::load(const std::string& path) {
  const std::string file = checked(path);
  // Never returns, so the lines after each call may rely on the tested condition.
  auto unreadable = [&](const std::string& reason) {
    keep_unreadable_copy(file);
    throw HostError("Cannot load " + file + ": " + reason);
  };

  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (!fs::exists(status)) throw HostError("Cannot read " + file + ": " + std::strerror(ENOENT));
  if (ec) throw HostError("Cannot read " + file + ": " + ec.message());
  // Reading a FIFO or a device would block the event loop for as long as it pleases.
  if (!fs::is_regular_file(status)) throw HostError("Cannot read " + file + ": not a file");
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) throw HostError("Cannot read " + file + ": " + ec.message());
  if (size == 0) throw HostError("Cannot load " + file + ": the file is empty");
  if (size > kMaxStoreFileBytes) {
    unreadable("the file is larger than " + std::to_string(kMaxStoreFileBytes >> 20) + " MiB");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw HostError("Cannot read " + file + ": " + std::strerror(errno));
  // A file that grows meanwhile is cut at the size seen, and then fails to parse.
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw HostError("Cannot read " + file + ": " + std::strerror(errno));
  text.resize(static_cast<std::size_t>(in.gcount()));

  std::string error;
  json parsed = parse_bounded_json(text, error);
  if (!error.empty()) unreadable("the file is " + error);
  if (!parsed.is_object()) unreadable("the file does not hold a JSON object");
  // The entry is made only after the checks have passed, so a failed load leaves no empty copy
  // behind.
  Copy& copy = copies_[file];
  if (!copy.unsaved) copy.object = std::move(parsed);
}

void StoreFiles::save(const std::string& path) {
  const std::string file = checked(path);
  auto it = copies_.find(file);
  // Without a copy this writes "{}". The flag drops only after the write has returned.
  write_file_atomically(file, store_text(it == copies_.end() ? json::object() : it->second.object));
  if (it != copies_.end()) it->second.unsaved = false;
}

// Does not read the disk: a path never loaded or set gives null, just like a missing key.
StoreFiles::json StoreFiles::get(const std::string& path, const std::string& key) const {
  auto it = copies_.find(checked(path));
  if (it == copies_.end()) return nullptr;
  auto value = it->second.object.find(key);
  return value == it->second.object.end() ? json(nullptr) : *value;
}

StoreFiles::json& StoreFiles::changed_copy(const std::string& path) {
  Copy& copy = copies_[checked(path)];
  copy.unsaved = true;
  return copy.object;
}

void StoreFiles::set(const std::string& path, const std::string& key, json value) {
  changed_copy(path)[key] = std::move(value);
}

// Erasing an absent key leaves the flag alone, so a later load() may still replace the copy.
void StoreFiles::erase(const std::string& path, const std::string& key) {
  auto it = copies_.find(checked(path));
  if (it != copies_.end() && it->second.object.erase(key) > 0) it->second.unsaved = true;
}

void StoreFiles::reset(const std::string& path) { changed_copy(path) = json::object(); }

}  // namespace shell
