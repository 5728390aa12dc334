#pragma once

// Where the file keys keep their JSON files.

#include <filesystem>
#include <optional>
#include <string_view>

namespace Vorna::SharedKeys {

// Where a file key of this name lives: the "Application Support" folder of the group container
// when there is one, else the data folder. With a container, an older file of the same name in
// the data folder is copied over (never moved) the first time the target is missing.
std::filesystem::path appGroupFileURL(std::string_view name);

// The same with the places given: `oldBase` is where older versions kept their files,
// `container` the group container, if any.
std::filesystem::path appGroupFileURL(std::string_view name, const std::filesystem::path& oldBase,
                                      const std::optional<std::filesystem::path>& container);

// A file of this name in the cache folder (created when missing). Never migrated.
std::filesystem::path cachesFileURL(std::string_view name);

}  // namespace Vorna::SharedKeys
