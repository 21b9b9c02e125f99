#pragma once
// A binary PBM (P4) of the dark pixels (red below 128) of a raster: the input
// potrace reads, for the test and the benchmark that compare with it.
#include <fstream>
#include <string>

#include "zarvik-trace/image.h"

namespace testimg {

inline void write_pbm(const image::Raster& r, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << r.width << " " << r.height << "\n";
  for (std::uint32_t y = 0; y < r.height; ++y)
    for (std::uint32_t x = 0; x < r.width; x += 8) {
      std::uint8_t byte = 0;
      for (std::uint32_t k = 0; k < 8 && x + k < r.width; ++k)
        if (r.rgba[(std::size_t{y} * r.width + x + k) * 4] < 128) byte |= std::uint8_t(0x80 >> k);
      out.put(char(byte));
    }
}

}  // namespace testimg
