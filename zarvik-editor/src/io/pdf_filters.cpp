/*
 * Decodes a PDF stream by running its filters in order, each one's output becoming the next one's
 * input. Flate and LZW output also passes through the predictor step, which turns stored
 * differences back into plain bytes. The decoders that can expand their input take a size cap,
 * worked out afresh for each filter from what the shared import budget has left. The budget is
 * charged for the decoded bytes currently held, and that charge passes to the caller with the
 * result.
 */
#include "pdf_filters.h"

#include <algorithm>
#include <cmath>

#include "zarvik-editor/io/inflate.h"

namespace imports {
namespace {

// Appends as a growing string would, but never reserves past `cap` plus the
// piece that crosses it.
void append_within(std::string& out, std::string_view bytes, std::size_t cap) {
  const std::size_t need = out.size() + bytes.size();
  // Doubling keeps repeated appends cheap until the cap is near. With a cap of 1000, a capacity of
  // 800 and a 10-byte piece that no longer fits, 1010 bytes are reserved rather than 1600.
  if (need > out.capacity())
    flate::reserve_exactly(out, std::max(need, std::min(2 * out.capacity(), cap + bytes.size())));
  out.append(bytes);
}

std::string flate(std::string_view in, std::size_t cap) {
  std::size_t i = 0;
  while (i < in.size() && is_space(in[i])) ++i;
  in.remove_prefix(i);
  flate::Output out = flate::zlib(in, cap);
  // Data without a usable zlib wrapper is tried again as bare deflate, but only if the first
  // attempt gave no bytes at all; a partial result is kept.
  if (out.bytes.empty()) out = flate::raw(in, cap);
  return std::move(out.bytes);
}

// `early` is 1 when codes widen one entry sooner than the table size requires, else 0. Damaged
// input ends the decoding and keeps what was read so far.
std::string lzw(std::string_view in, int early, std::size_t cap) {
  std::string out;
  std::vector<std::string> table;
  const auto reset = [&] {
    table.clear();
    for (int i = 0; i < 256; ++i) table.emplace_back(1, static_cast<char>(i));
    table.emplace_back();  // 256 clear
    table.emplace_back();  // 257 end
  };
  reset();
  int width = 9;
  std::uint32_t bits = 0;
  int have = 0;
  std::string prev;
  bool have_prev = false;
  for (std::size_t i = 0; i < in.size() && out.size() <= cap;) {
    // Bytes are loaded only while a code is incomplete, so at most 19 bits are pending and 32
    // suffice. At most 7 remain after a code, too few for another, so the outer loop can stop at
    // the end of input.
    while (have < width && i < in.size()) {
      bits = (bits << 8) | static_cast<std::uint8_t>(in[i++]);
      have += 8;
    }
    if (have < width) break;
    const std::uint32_t code = (bits >> (have - width)) & ((1u << width) - 1);
    have -= width;
    if (code == 256) {
      reset();
      width = 9;
      have_prev = false;
      continue;
    }
    if (code == 257) break;
    std::string entry;
    // A code may name the entry about to be added, which must then be the previous string plus its
    // own first byte: after "ab", code 258 in a fresh table would mean "aba".
    if (code < table.size()) entry = table[code];
    else if (have_prev && code == table.size()) entry = prev + prev[0];
    else break;
    append_within(out, entry, cap);
    if (have_prev && table.size() < 4096) table.push_back(prev + entry[0]);
    prev = std::move(entry);
    have_prev = true;
    // With `early` 1, codes become 10 bits wide once the table holds 511 entries; with 0, at 512.
    const std::size_t next = table.size() + static_cast<std::size_t>(early);
    if (next >= 4096) width = 12;
    else if (next >= 2048) width = 12;
    else if (next >= 1024) width = 11;
    else if (next >= 512) width = 10;
  }
  return out;
}

}  // namespace

// Input must start after any `<~`: `<` counts as a digit and `~` ends the reading. Other
// characters outside the alphabet are skipped, as is a `z` inside a group.
std::string decode_ascii85(std::string_view in, std::size_t cap) {
  std::string out;
  std::uint32_t group = 0;
  int n = 0;
  // Each "z" is four bytes: five times what it takes in the file.
  for (std::size_t i = 0; i < in.size() && out.size() < cap; ++i) {
    const char c = in[i];
    if (c == '~') break;
    if (is_space(c)) continue;
    if (c == 'z' && n == 0) {
      append_within(out, std::string_view("\0\0\0\0", 4), cap);
      continue;
    }
    if (c < '!' || c > 'u') continue;
    group = group * 85 + static_cast<std::uint32_t>(c - '!');
    if (++n == 5) {
      const char bytes[4] = {static_cast<char>(group >> 24), static_cast<char>((group >> 16) & 255),
                             static_cast<char>((group >> 8) & 255), static_cast<char>(group & 255)};
      append_within(out, std::string_view(bytes, 4), cap);
      group = 0;
      n = 0;
    }
  }
  if (n > 1) {
    // A short group of n digits holds n - 1 bytes. Padding with the highest digit makes up for the
    // digits cut off: byte 77 is stored as digits 24 and 63, which zero padding would read back as
    // 76.
    for (int k = n; k < 5; ++k) group = group * 85 + 84;
    for (int k = 0; k < n - 1; ++k) out.push_back(static_cast<char>((group >> (24 - 8 * k)) & 255));
  }
  return out;
}

namespace {

std::string ascii_hex(std::string_view in) {
  // The tokenizer's hexadecimal strings read the same way, to ">".
  std::size_t pos = 0;
  return read_hex_string(in, pos);
}

std::string run_length(std::string_view in, std::size_t cap) {
  std::string out;
  for (std::size_t i = 0; i < in.size() && out.size() <= cap;) {
    // A length byte of 3 copies the next 4 bytes, 254 repeats the next byte 3 times, and 128 ends
    // the data.
    const int n = static_cast<std::uint8_t>(in[i++]);
    if (n == 128) break;
    if (n < 128) {
      const std::size_t len = std::min<std::size_t>(n + 1, in.size() - i);
      append_within(out, in.substr(i, len), cap);
      i += len;
    } else if (i < in.size()) {
      append_within(out, std::string(static_cast<std::size_t>(257 - n), in[i++]), cap);
    }
  }
  return out;
}

int int_param(const PdfFile& file, const PdfDict* parms, std::string_view key, int fallback) {
  double v = 0;
  if (!parms || !file.number(parms->find(key), v)) return fallback;
  // Clamping precedes the cast because an out-of-range double has no defined int value. It also
  // keeps the product of three parameters in predict() within 64 bits.
  return static_cast<int>(std::clamp(v, -1e6, 1e6));
}

std::string predict(const PdfFile& file, const PdfDict* parms, std::string data) {
  const int predictor = int_param(file, parms, "Predictor", 1);
  const auto colors = static_cast<std::uint64_t>(std::max(1, int_param(file, parms, "Colors", 1)));
  const auto bpc = static_cast<std::uint64_t>(std::max(1, int_param(file, parms, "BitsPerComponent", 8)));
  const auto columns = static_cast<std::uint64_t>(std::max(1, int_param(file, parms, "Columns", 1)));
  // A row longer than the data is its only row: what lies past the data would
  // be zeros that no byte of the output reads, so rows are held at most the
  // data's size, whatever the parameters claim.
  const auto held = [&](std::uint64_t n) { return static_cast<std::size_t>(std::min<std::uint64_t>(n, data.size())); };
  if (predictor == 2) {
    if (bpc != 8) return data;
    const std::size_t row = std::max<std::size_t>(1, held(colors * columns));
    // Each byte adds the one a pixel to its left, already restored: with 3 colors, 10 20 30 1 2 3
    // becomes 10 20 30 11 22 33.
    for (std::size_t r = 0; r < data.size(); r += row)
      for (std::size_t i = r + colors; i < std::min(r + row, data.size()); ++i)
        data[i] = static_cast<char>(data[i] + data[i - colors]);
    return data;
  }
  if (predictor < 10 || predictor > 15) return data;
  const std::size_t bpp = std::max<std::size_t>(1, held((colors * bpc + 7) / 8));
  const std::size_t row = held((colors * bpc * columns + 7) / 8);
  // Rows are written back over the data (each lands before where it was
  // read), so a large stream is not held twice.
  std::size_t written = 0;
  std::string cur(row, '\0'), prior(row, '\0');
  for (std::size_t r = 0; r < data.size(); r += row + 1) {
    // The row's leading byte picks its method, whichever predictor from 10 to 15 was declared; an
    // unlisted value adds nothing.
    const int type = static_cast<std::uint8_t>(data[r]);
    const std::size_t kept = std::min(row, data.size() - r - 1);
    // Zeros fill out a short last row, replacing stale bytes left by the swap; only the `kept`
    // bytes are written back.
    std::fill(std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(r + 1), kept, cur.begin()), cur.end(), '\0');
    for (std::size_t i = 0; i < row; ++i) {
      const int a = i >= bpp ? static_cast<std::uint8_t>(cur[i - bpp]) : 0;
      const int b = static_cast<std::uint8_t>(prior[i]);
      const int c = i >= bpp ? static_cast<std::uint8_t>(prior[i - bpp]) : 0;
      int add = 0;
      if (type == 1) add = a;
      else if (type == 2) add = b;
      else if (type == 3) add = (a + b) / 2;
      else if (type == 4) {
        // Picks the neighbour closest to left + above - upper left, ties going to left, then
        // above. For a = 50, b = 60, c = 50, the estimate is 60 and b is used.
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        add = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      }
      cur[i] = static_cast<char>(static_cast<std::uint8_t>(cur[i]) + add);
    }
    std::copy_n(cur.begin(), kept, data.begin() + static_cast<std::ptrdiff_t>(written));
    written += kept;
    std::swap(prior, cur);
  }
  data.resize(written);
  return data;
}

}  // namespace

// A value that is not a stream gives an empty result, not an error. So does a refused budget
// request.
kv::Result<std::string> decode_stream(const PdfFile& file, const PdfValue& stream, ImportBudget& budget) {
  const PdfValue& s = file.resolve(stream);
  if (s.kind != PdfValue::Stream) return std::string();
  const PdfDict& dict = *s.dict;
  std::vector<PdfValue> filters, parms;
  const PdfValue* f = file.get(dict, "Filter");
  if (!f) f = file.get(dict, "F");
  if (f && f->kind == PdfValue::Array) for (const auto& x : *f->array) filters.push_back(file.resolve(x));
  else if (f) filters.push_back(*f);
  const PdfValue* p = file.get(dict, "DecodeParms");
  if (!p) p = file.get(dict, "DP");
  if (p && p->kind == PdfValue::Array) for (const auto& x : *p->array) parms.push_back(file.resolve(x));
  else if (p) parms.push_back(*p);

  // The first filter reads the file's bytes in place; each later one the
  // output before it, freed as soon as it is replaced.
  std::string data;
  bool filtered = false;
  for (std::size_t i = 0; i < filters.size(); ++i) {
    const std::string name = filters[i].kind == PdfValue::Name ? filters[i].text : std::string();
    const PdfDict* parm = i < parms.size() && parms[i].kind == PdfValue::Dict ? parms[i].dict.get() : nullptr;
    const std::string_view in = filtered ? std::string_view(data) : s.data;
    // The inflater keeps the piece that crosses its cap: leave room for it.
    const std::size_t left = budget.left();
    const std::size_t cap = std::min(kFlateCap, left > flate::kPiece ? left - flate::kPiece : 0);
    bool capped = false;
    std::string out;
    if (name == "FlateDecode" || name == "Fl") {
      out = predict(file, parm, flate(in, cap));
      capped = true;
    } else if (name == "LZWDecode" || name == "LZW") {
      out = predict(file, parm, lzw(in, int_param(file, parm, "EarlyChange", 1) != 0 ? 1 : 0, cap));
      capped = true;
    } else if (name == "ASCII85Decode" || name == "A85") {
      out = decode_ascii85(in, cap);
      capped = true;
    } else if (name == "ASCIIHexDecode" || name == "AHx") {
      out = ascii_hex(in);
    } else if (name == "RunLengthDecode" || name == "RL") {
      out = run_length(in, cap);
      capped = true;
    } else if (name == "Crypt") {
      // Passes the bytes on unchanged, so a list of only this filter ends in the unfiltered copy
      // below.
      continue;
    } else {
      // The held output is given back first, since a failed call hands the caller no bytes to
      // account for.
      if (filtered) budget.give(data.size());
      return kv::fail("stream filter " + name + " is not supported");
    }
    if (filtered) budget.give(data.size());
    if (!budget.take(out.size())) return std::string();
    if (capped && out.size() >= cap) {
      budget.partial = true;
      // Cut short by what is left of the budget rather than by the filter's
      // own cap: reading stops after this stream, as at a cap.
      if (cap < kFlateCap) budget.spent = true;
    }
    data = std::move(out);
    filtered = true;
  }
  if (!filtered) {
    if (!budget.take(s.data.size())) return std::string();
    data.assign(s.data);
  }
  return data;
}

}  // namespace imports
