#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image.h"
#include "tests/harness/temp_dir.h"

namespace tb::testing {

// The bytes of a real PNG file `width` x 1 pixels, as a server would send a picture.
inline std::string PngBytes(int width) {
  TempDir dir;
  const std::string path = dir / "p.png";
  if (!EncodePng(width, 1, std::vector<uint8_t>(static_cast<size_t>(width) * 4, 200), path))
    return {};
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace tb::testing
