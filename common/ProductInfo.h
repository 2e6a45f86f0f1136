#pragma once

// The product's identity as the code and its files use it.
namespace product
{
inline constexpr const char* name = "ZIV-OLMA";
inline constexpr const char* version = "1.0.0";
inline constexpr const char* makerFolder = "QUELLIX";  // under the user's Documents
inline constexpr const char* familyFolder = "ZIV";     // the UI kit's small files, shared by the family
} // namespace product
