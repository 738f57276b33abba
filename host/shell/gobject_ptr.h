#pragma once
// Owning handles for GLib/GObject resources, so that no caller unrefs by hand.

#include <glib-object.h>

#include <memory>
#include <string>

namespace shell {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a reference the caller already holds (a "transfer full" return value).
template <typename T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// A GError out-parameter that frees itself: `GErrorHolder err; f(..., err.out());`.
class GErrorHolder {
 public:
  GError** out() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }
  std::string message() const { return error_ ? error_->message : std::string(); }
  const GError* get() const { return error_; }
  ~GErrorHolder() {
    if (error_) g_error_free(error_);
  }
  GErrorHolder() = default;
  GErrorHolder(const GErrorHolder&) = delete;
  GErrorHolder& operator=(const GErrorHolder&) = delete;

 private:
  GError* error_ = nullptr;
};

struct GBytesUnref {
  void operator()(GBytes* b) const {
    if (b) g_bytes_unref(b);
  }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace shell
