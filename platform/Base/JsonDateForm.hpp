#pragma once

namespace Platform {

// How a document writes its dates: seconds since the reference date as a number (the form of the
// program's own documents), or ISO 8601 text in whole seconds UTC ("2026-12-14T09:30:00Z"), the
// form of the files other programs read (the event cache, the widgets' data).
enum class JsonDateForm { referenceSeconds, iso8601 };

}  // namespace Platform
