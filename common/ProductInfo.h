#pragma once

#include <cstdint>

// The product's identity as the code and its files use it. The version and the web address come
// from the build description (CMakeLists.txt), where they are set once.
namespace product
{
inline constexpr const char* name = "ZIV-OLMA";
inline constexpr const char* version = OLMA_VERSION;
inline constexpr const char* makerFolder = "QUELLIX";  // under the user's Documents
inline constexpr const char* familyFolder = "ZIV";     // the UI kit's small files, shared by the family

// The maker as the product names it, and its web site, opened from the editor's gear menu.
inline constexpr const char* makerName = "DORIM";
inline constexpr const char* websiteUrl = OLMA_WEBSITE_URL;

// The preset a new instance starts with (the first factory preset).
inline constexpr const char* defaultPresetName = "Default";

// The product's colours (0xAARRGGBB), in the editor and the readout plot alike: the accent pair,
// and the hiss limit's red (also the editor's warning colour).
inline constexpr std::uint32_t primaryAccent = 0xFF59D8FF, secondaryAccent = 0xFFB48CFF;
inline constexpr std::uint32_t hissColour = 0xFFFF5F7E;
} // namespace product
