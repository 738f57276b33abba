#pragma once
// Operations found by name: the page-facing calls of the bridge and the host commands of an app.
// A row that throws fails its call, so the caller is answered whatever the row does; the owner of
// the table words the failure for a name that no row has.

#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace shell {

// A call that can be failed with a text for the one who made it.
template <typename Call>
concept FailableCall = requires(Call& call, std::string error) {
  call.fail(std::move(error));
};

template <FailableCall Call>
class DispatchTable {
 public:
  using Operation = std::function<void(Call&)>;

  DispatchTable() = default;
  DispatchTable(std::initializer_list<std::pair<const std::string, Operation>> rows)
      : rows_(rows) {}

  // Runs the row named `name`, which answers `call` itself, or fails `call` with the text of what
  // the row threw. False, and `call` untouched, when no row has that name.
  bool dispatch(const std::string& name, Call& call) const {
    auto it = rows_.find(name);
    if (it == rows_.end()) return false;
    try {
      it->second(call);
    } catch (const std::exception& e) {
      call.fail(e.what());
    }
    return true;
  }

 private:
  std::map<std::string, Operation> rows_;
};

}  // namespace shell
