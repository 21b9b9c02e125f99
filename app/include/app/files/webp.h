#pragma once
// WebP encoding for the page's raster export: the webview's canvas answers
// PNG when asked for WebP, so the page hands the PNG here.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zarvik-core/base/result.h"

namespace webp {

// The sentence of every failure, as the page's own encoders word it.
inline constexpr const char* encoding_failed = "Image encoding failed.";

// Browsers' default when the page gives no quality.
inline constexpr double default_quality = 0.8;

// A lossy WebP file of the PNG's pixels with their alpha; quality 0 .. 1
// (clamped; absent or not finite = 0.8). Bytes that are no PNG fail.
kv::Result<std::vector<std::uint8_t>> encode_webp(std::span<const std::uint8_t> png, std::optional<double> quality);

}  // namespace webp
