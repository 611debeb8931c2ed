// The common uniform type identifiers of macOS ("public.html", "com.adobe.pdf") with the
// MIME type each stands for, so that scripts written for macOS name the same types on
// Linux. Only identifiers of concrete types that have a MIME type are listed; the
// abstract roots ("public.item", "public.content", "public.data") are not.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The MIME type of a uniform type identifier (compared ignoring ASCII case, as macOS
// does); none when the table does not hold it.
std::optional<std::string_view> mimeTypeOfUniformType(std::string_view identifier);

}  // namespace platform
