// A document database Document from the wire: its fields read into a Map, then through the strict
// readers; what reads writes back equal (a second round trip gives the same values), and a reader
// either answers or throws JsonError, nothing else.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Cloud/FieldReaders.hpp"
#include "platform/Cloud/ProtoCodec.hpp"

namespace {

using namespace Platform::Cloud;
using Vorna::Fuzz::check;

// Equality that takes a NaN as equal to itself: the wire keeps NaN, and NaN is never == NaN.
bool same(const Value& a, const Value& b);

bool sameFields(const Map& a, const Map& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    if (ia->first != ib->first || !same(ia->second, ib->second)) return false;
  }
  return true;
}

bool same(const Value& a, const Value& b) {
  if (a.kind.index() != b.kind.index()) return false;
  if (const auto* x = a.get<double>()) {
    const double y = *b.get<double>();
    return (std::isnan(*x) && std::isnan(y)) || (*x == y && std::signbit(*x) == std::signbit(y));
  }
  if (const auto* x = a.get<Array>()) {
    const auto& y = *b.get<Array>();
    if (x->size() != y.size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
      if (!same((*x)[i], y[i])) return false;
    }
    return true;
  }
  if (const auto* x = a.get<Map>()) return sameFields(*x, *b.get<Map>());
  if (const auto* x = a.get<GeoPoint>()) {
    const auto& y = *b.get<GeoPoint>();
    auto eq = [](double p, double q) { return (std::isnan(p) && std::isnan(q)) || p == q; };
    return eq(x->latitude, y.latitude) && eq(x->longitude, y.longitude);
  }
  return a == b;
}

template <class T>
void readEvery(const Map& fields) {
  for (const auto& [key, value] : fields) {
    try {
      (void)readField<T>(fields, key);
      check(value.is<T>(), "a strict reader answers only for its own kind");
    } catch (const Platform::JsonError&) {
      check(!value.is<T>(), "a strict reader refuses only other kinds");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  google::firestore::v1::Document document;
  if (!document.ParseFromArray(data, static_cast<int>(size))) return 0;
  const auto fields = ProtoCodec::decodeFields(document.fields());
  readEvery<std::string>(fields);
  readEvery<std::int64_t>(fields);
  readEvery<double>(fields);
  readEvery<bool>(fields);
  readEvery<Timestamp>(fields);
  readEvery<Map>(fields);
  google::firestore::v1::Document written;
  ProtoCodec::encodeFields(fields, *written.mutable_fields());
  google::firestore::v1::Document reread;
  check(reread.ParseFromString(written.SerializeAsString()), "what we write parses");
  check(sameFields(ProtoCodec::decodeFields(reread.fields()), fields), "what reads writes back equal");
  return 0;
}
