#pragma once
// Unicode white space (the White_Space property) and trimming by it, for the
// many places that clean up names, hosts and lines the way users expect; and
// the UTF-8 checks every reader of outside text shares.
#include <string>
#include <string_view>

namespace unicode {

bool is_white_space(char32_t c);

// Removes White_Space characters at both ends of UTF-8 text. Invalid bytes
// are never white space and stop the trimming.
std::string_view trim(std::string_view text);

// Appends the UTF-8 encoding of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or
// code points above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD, one
// replacement per maximal subpart (the usual rule for untrusted text: paths,
// command-line arguments, replies of machines).
std::string decode_lossy(std::string_view bytes);

// True when the text is empty or holds only White_Space characters.
bool is_blank(std::string_view text);

}  // namespace unicode
