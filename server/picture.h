#pragma once

#include <string>

namespace tb::server {

// The pictures that replies point to (icons, wheel sectors, products, activities) are drawn here
// from their names, so the server needs no image files. The same name always gives the same PNG.
// Icons are 128 × 128 on a transparent background; activity posters ("activity_...") are
// 600 × 800 and opaque. Names starting with "invite_" draw a QR-style code of the rest of the
// name. A name with no drawing of its own gets FallbackPictureFor(name).
std::string PictureFor(const std::string& name);

// A rounded tile with a gem, tinted by the name, so unknown pictures still tell apart.
std::string FallbackPictureFor(const std::string& name);

// A PNG of RGBA pixels, `width` × `height`, rows top to bottom.
std::string EncodePng(int width, int height, const std::string& rgba);

}  // namespace tb::server
