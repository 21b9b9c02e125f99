// The PostScript interpreter's values: made, counted and freed by one heap.
#include <utility>

#include "ps_value.h"

namespace imports {
namespace {

// A shared pointer with a deleter keeps a control block of about this size.
constexpr std::size_t kBlock = 4 * sizeof(void*);
constexpr std::size_t kNode = sizeof(std::pair<const std::string, PsValue>) + 2 * sizeof(void*);

std::size_t array_bytes(const PsArray& a) { return sizeof(PsArray) + kBlock + a.capacity() * sizeof(PsValue); }

std::size_t dict_bytes(const PsDict& d) {
  return sizeof(PsDict) + kBlock + d.bucket_count() * sizeof(void*) + d.size() * kNode + d.key_bytes;
}

std::size_t string_bytes(const std::string& s) { return sizeof(std::string) + kBlock + s.size(); }

}  // namespace

bool PsHeap::fits(std::size_t bytes) {
  if (bytes <= budget_.left()) return true;
  budget_.stop();
  return false;
}

template <class Body>
void PsHeap::enlist(std::vector<Body*>& list, Body* b) {
  b->slot = list.size();
  list.push_back(b);
}

template <class Body>
void PsHeap::delist(std::vector<Body*>& list, Body* b) {
  Body* last = list.back();
  list[b->slot] = last;
  last->slot = b->slot;
  list.pop_back();
}

void PsHeap::ReleaseString::operator()(std::string* s) const {
  heap->budget_.give(counted);
  delete s;
}

PsValue PsHeap::string(std::string s) {
  PsValue v;
  v.kind = PsValue::String;
  const std::size_t n = string_bytes(s);
  budget_.charge(n);
  v.str = std::shared_ptr<std::string>(new std::string(std::move(s)), ReleaseString{this, n});
  return v;
}

PsValue PsHeap::array_of(std::vector<PsValue> items, PsValue::Kind kind) {
  auto* a = new PsArray();
  static_cast<std::vector<PsValue>&>(*a) = std::move(items);
  enlist(arrays_, a);
  a->counted = array_bytes(*a);
  budget_.charge(a->counted);
  PsValue v;
  v.kind = kind;
  v.arr = std::shared_ptr<PsArray>(a, ReleaseArray{this});
  return v;
}

PsValue PsHeap::array(std::size_t n, PsValue::Kind kind) { return array_of(std::vector<PsValue>(n), kind); }

PsValue PsHeap::dict() {
  auto* d = new PsDict();
  enlist(dicts_, d);
  d->counted = dict_bytes(*d);
  budget_.charge(d->counted);
  PsValue v;
  v.kind = PsValue::Dict;
  v.dict = std::shared_ptr<PsDict>(d, ReleaseDict{this});
  return v;
}

template <class Body>
void PsHeap::settle(Body& b, std::size_t now) {
  if (now > b.counted) budget_.charge(now - b.counted);
  else budget_.give(b.counted - now);
  b.counted = now;
}

void PsHeap::recount(PsArray& a) { settle(a, array_bytes(a)); }

void PsHeap::define(PsDict& d, std::string key, PsValue v) {
  const std::size_t key_size = key.size();
  d.note(PsDict::bit_of(key));
  const auto [at, added] = d.insert_or_assign(std::move(key), std::move(v));
  (void)at;
  if (!added) return;
  if (d.stacked > 0) ++epoch_;
  d.key_bytes += key_size;
  settle(d, dict_bytes(d));
}

void PsHeap::undefine(PsDict& d, const std::string& key) {
  // The value leaves the dictionary before it is freed, so freeing it can
  // never reach back into the table being changed.
  const auto at = d.find(key);
  if (at == d.end()) return;
  PsValue gone = std::move(at->second);
  d.erase(at);
  if (d.stacked > 0) ++epoch_;
  d.key_bytes -= key.size();
  settle(d, dict_bytes(d));
}

std::uint32_t PsHeap::atom(const std::string& name) {
  const auto [at, added] = atoms_.try_emplace(name, static_cast<std::uint32_t>(atoms_.size() + 1));
  if (added) budget_.charge(name.size() + 64);  // the entry, its node and its key
  return at->second;
}

void PsHeap::release(PsArray* a) {
  delist(arrays_, a);
  budget_.give(a->counted);
  if (!a->empty()) {
    doomed_items_.push_back(std::move(static_cast<std::vector<PsValue>&>(*a)));
    a->clear();
  }
  delete a;
  drain();
}

void PsHeap::release(PsDict* d) {
  delist(dicts_, d);
  budget_.give(d->counted);
  if (!d->empty()) {
    doomed_entries_.push_back(std::move(static_cast<std::unordered_map<std::string, PsValue>&>(*d)));
    d->clear();
  }
  delete d;
  drain();
}

void PsHeap::drain() {
  if (draining_) return;
  draining_ = true;
  while (!doomed_items_.empty() || !doomed_entries_.empty()) {
    if (!doomed_items_.empty()) {
      // Freed here; the bodies it held queue their contents behind it.
      std::vector<PsValue> items = std::move(doomed_items_.back());
      doomed_items_.pop_back();
    } else {
      std::unordered_map<std::string, PsValue> entries = std::move(doomed_entries_.back());
      doomed_entries_.pop_back();
    }
  }
  draining_ = false;
}

PsHeap::~PsHeap() {
  // What is still listed is kept alive only by cycles: taking every body's
  // contents out breaks them, and freeing the contents then frees the bodies.
  std::vector<std::vector<PsValue>> items;
  std::vector<std::unordered_map<std::string, PsValue>> entries;
  items.reserve(arrays_.size());
  entries.reserve(dicts_.size());
  for (PsArray* a : arrays_) {
    items.push_back(std::move(static_cast<std::vector<PsValue>&>(*a)));
    a->clear();
  }
  for (PsDict* d : dicts_) {
    entries.push_back(std::move(static_cast<std::unordered_map<std::string, PsValue>&>(*d)));
    d->clear();
  }
  draining_ = true;
  items.clear();
  entries.clear();
  draining_ = false;
  drain();
}

}  // namespace imports
