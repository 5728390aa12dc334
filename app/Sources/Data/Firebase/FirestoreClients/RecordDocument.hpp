#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/Base/JsonFwd.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna::RecordDocument {

// The records' own coding is the document's: the same keys, optional values left out. A record's
// JSON form becomes the document's fields here, with the keys in `dateKeys` (at any depth) as the
// database's timestamps and every other value as it is: integers stay integers, lists and maps
// stay lists and maps.
Platform::Cloud::Map fields(const Platform::Json& record, std::initializer_list<std::string_view> dateKeys);
// The other way: timestamps become the record form's dates. A key of `dateKeys` holds a timestamp
// (or nothing), else Platform::JsonError wrongType naming the key; references, geo points and bytes
// are no value of any record and are left out with their key, at any depth.
Platform::Json record(const Platform::Cloud::Map& fields, std::initializer_list<std::string_view> dateKeys);

// Whether a document of these fields stays within the service's limit for one document (1 MiB
// less 4 bytes, encoded), judged by an estimate never below the encoded size.
bool fitsInOneDocument(const Platform::Cloud::Map& fields);

}  // namespace Vorna::RecordDocument
