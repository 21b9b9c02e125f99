#pragma once
// A large JSON array handed to JavaScript in pieces: the page's engine
// turns text into values much faster when no single string it makes is
// large (a string past about 128 KB costs the JavaScript engine a large
// allocation of its own, about 3 ms per megabyte).
#include <cstddef>
#include <string>

namespace json {

// Room a piece is kept within where the elements allow: 48 KiB of UTF-8 is
// at most 96 KiB once decoded, even as two-byte characters.
inline constexpr std::size_t kPieceBytes = std::size_t{48} << 10;

// The elements of a compact JSON array as one or more arrays of whole
// elements, one after another with "\n" between them ("]\n[" never occurs
// in JSON text outside a string). Each piece is at most `piece_bytes` long
// unless a single element is longer. Text that is no longer than
// `piece_bytes`, or is not an array, is returned as it is.
std::string split_array(std::string text, std::size_t piece_bytes = kPieceBytes);

}  // namespace json
