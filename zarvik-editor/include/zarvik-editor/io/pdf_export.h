#pragma once
// One-page PDF 1.4 of vector paths; images are left out.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/model/project.h"

namespace exports {

std::string write_pdf(const model::Document& doc);
// toPdf: the selection document of `ids`, or the whole artboard.
std::vector<std::uint8_t> to_pdf(const model::Document& doc, const std::vector<std::uint64_t>& ids);

}  // namespace exports
