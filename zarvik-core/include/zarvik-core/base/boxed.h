#pragma once
// An optional value kept on the heap: absent, it costs one pointer. For the
// parts of a record that most records lack, so that the record stays small
// to move, copy and hold in large numbers. Reads like std::optional; copies
// are deep, and equality compares the values.
#include <memory>
#include <optional>
#include <utility>

namespace kv {

template <class T>
class Boxed {
 public:
  using value_type = T;

  Boxed() = default;
  Boxed(std::nullopt_t) {}
  Boxed(const T& v) : p_(std::make_unique<T>(v)) {}
  Boxed(T&& v) : p_(std::make_unique<T>(std::move(v))) {}
  Boxed(const std::optional<T>& v) : p_(v ? std::make_unique<T>(*v) : nullptr) {}
  Boxed(std::optional<T>&& v) : p_(v ? std::make_unique<T>(std::move(*v)) : nullptr) {}
  Boxed(const Boxed& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;

  Boxed& operator=(const Boxed& o) {
    if (this == &o) return *this;
    if (!o.p_) p_.reset();
    else if (p_) *p_ = *o.p_;
    else p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  Boxed& operator=(std::nullopt_t) {
    p_.reset();
    return *this;
  }
  Boxed& operator=(const T& v) {
    if (p_) *p_ = v;
    else p_ = std::make_unique<T>(v);
    return *this;
  }
  Boxed& operator=(T&& v) {
    if (p_) *p_ = std::move(v);
    else p_ = std::make_unique<T>(std::move(v));
    return *this;
  }
  Boxed& operator=(const std::optional<T>& v) { return v ? *this = *v : *this = std::nullopt; }
  Boxed& operator=(std::optional<T>&& v) { return v ? *this = std::move(*v) : *this = std::nullopt; }

  template <class... Args>
  T& emplace(Args&&... args) {
    p_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *p_;
  }
  void reset() { p_.reset(); }

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  // Like std::optional's, these expect a value.
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  T* get() { return p_.get(); }
  const T* get() const { return p_.get(); }

  template <class U>
  T value_or(U&& fallback) const {
    return p_ ? *p_ : static_cast<T>(std::forward<U>(fallback));
  }
  std::optional<T> optional() const { return p_ ? std::optional<T>(*p_) : std::nullopt; }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    return a.p_ ? b.p_ && *a.p_ == *b.p_ : !b.p_;
  }
  friend bool operator==(const Boxed& a, std::nullopt_t) { return !a.p_; }
  friend bool operator==(const Boxed& a, const T& v) { return a.p_ && *a.p_ == v; }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace kv
