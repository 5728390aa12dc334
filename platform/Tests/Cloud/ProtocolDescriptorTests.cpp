// Our .proto files must agree with the service's public descriptors on every name, number, type,
// label, oneof and streaming flag they declare: client and fake share our files, so a wrong
// number would pass every other test and break only against the real service.

#include "google/firestore/v1/firestore.pb.h"
#include "google/rpc/status.pb.h"
#include "google/type/latlng.pb.h"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace pb = google::protobuf;

constexpr const char* genprotoPackage = "golang-google-genproto-dev";

// The bytes of the descriptor a generated Go file embeds: gzipped in older copies
// (`fileDescriptor_… = []byte{…}`), plain in newer ones (`file_…_rawDesc = []byte{…}`).
std::optional<std::string> embeddedDescriptor(const std::string& source, bool& gzipped) {
  // The older form is tried first, and which marker matched decides `gzipped`. The caller relies
  // on that flag to know whether the bytes need inflating before they are parsed.
  auto start = source.find("var fileDescriptor_");
  gzipped = start != std::string::npos;
  if (!gzipped) {
    start = source.find("_rawDesc = []byte{");
  }
  if (start == std::string::npos) {
    return std::nullopt;
  }
  // The byte list runs from the first brace after the marker to the next closing brace. If no
  // opening brace is found, the second search starts at npos and also gives npos, so the check
  // below covers both cases.
  const auto open = source.find('{', start);
  const auto close = source.find('}', open);
  if (open == std::string::npos || close == std::string::npos) {
    return std::nullopt;
  }
  std::string bytes;
  // Steps from one `0x` prefix to the next and reads the two hex digits after it, so `0x0a, 0x1f`
  // becomes two bytes, 10 and 31. The bound at `close` keeps literals from later arrays in the
  // same source out of the result.
  for (auto at = source.find("0x", open); at != std::string::npos && at < close; at = source.find("0x", at + 2)) {
    bytes.push_back(static_cast<char>(std::stoi(source.substr(at + 2, 2), nullptr, 16)));
  }
  return bytes;
}

std::optional<std::string> gunzip(const std::string& in) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer; plain MAX_WBITS
  // would expect the zlib wrapper and reject this data.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    return std::nullopt;
  }
  // zlib declares its input pointer without const, hence the cast; inflate reads these bytes and
  // does not write them.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buffer[16384];
  int status = Z_OK;
  // Offers the whole buffer on each pass and appends the part that was filled: 40000 bytes of
  // output arrive as 16384, 16384 and 7232. Input that stops short ends in Z_BUF_ERROR once no
  // progress is possible, so the loop cannot spin on truncated data.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  // Runs before the status is judged, so zlib's state is released on failure as well as on
  // success.
  inflateEnd(&stream);
  // Z_STREAM_END means the whole stream was read and its checksum matched. Any other end discards
  // the partial output.
  if (status != Z_STREAM_END) {
    return std::nullopt;
  }
  return out;
}

// Every message and enum of the public descriptors, by full name.
struct PublicDescriptors {
  // Keys carry a leading dot, as in `.google.firestore.v1.Value`, which is the form descriptors
  // use for fully qualified type names. Lookups in compareMessage and in the service loop must
  // build their names the same way.
  std::map<std::string, pb::DescriptorProto> messages;
  std::map<std::string, pb::EnumDescriptorProto> enums;
  std::map<std::string, pb::ServiceDescriptorProto> services;

  // Records the message, then calls itself for nested ones with this message's full name as their
  // scope. Map fields are covered too, because protobuf represents their entries as nested
  // messages.
  void addMessage(const std::string& scope, const pb::DescriptorProto& message) {
    const auto name = scope + "." + message.name();
    messages[name] = message;
    for (const auto& nested : message.nested_type()) {
      addMessage(name, nested);
    }
    for (const auto& nested : message.enum_type()) {
      enums[name + "." + nested.name()] = nested;
    }
  }
  void addFile(const pb::FileDescriptorProto& file) {
    const auto scope = "." + file.package();
    for (const auto& message : file.message_type()) {
      addMessage(scope, message);
    }
    for (const auto& nested : file.enum_type()) {
      enums[scope + "." + nested.name()] = nested;
    }
    for (const auto& service : file.service()) {
      services[scope + "." + service.name()] = service;
    }
  }
};

// Reports a missing or unreadable file as a failure and moves on to the next, so one run names all
// the bad files and still returns what it could read. ADD_FAILURE fits here because the ASSERT
// macros cannot be used in a function that returns a value.
PublicDescriptors loadPublicDescriptors() {
  // The macro has to be defined at compile time as the directory that the relative paths below
  // start from.
  const std::filesystem::path root = VORNA_GENPROTO_ROOT;
  const std::vector<std::string> files{
      "firestore/v1/common.pb.go", "firestore/v1/document.pb.go", "firestore/v1/firestore.pb.go",
      "firestore/v1/query.pb.go",  "firestore/v1/write.pb.go",    "rpc/status/status.pb.go",
      "type/latlng/latlng.pb.go"};
  PublicDescriptors all;
  for (const auto& file : files) {
    std::ifstream in(root / file);
    if (!in) {
      ADD_FAILURE() << (root / file).string() << " is missing: install " << genprotoPackage
                    << " (scripts/setup.sh does)";
      continue;
    }
    std::stringstream text;
    text << in.rdbuf();
    bool gzipped = false;
    auto bytes = embeddedDescriptor(text.str(), gzipped);
    // Plain bytes go straight to the parser. A failed gunzip leaves `bytes` empty, which the check
    // below reports in the same way as a source with no descriptor in it.
    if (bytes && gzipped) {
      bytes = gunzip(*bytes);
    }
    pb::FileDescriptorProto proto;
    if (!bytes || !proto.ParseFromString(*bytes)) {
      ADD_FAILURE() << file << " holds no readable descriptor";
      continue;
    }
    all.addFile(proto);
  }
  return all;
}

// Walks our message and looks each part up by name in the public one, so whatever the public side
// has beyond ours passes. A failed ASSERT leaves just this call: the rest of this message is
// skipped, while the caller goes on with its siblings.
void compareMessage(const PublicDescriptors& theirs, const std::string& name, const pb::DescriptorProto& ours) {
  SCOPED_TRACE(name);
  const auto found = theirs.messages.find(name);
  ASSERT_NE(found, theirs.messages.end()) << "no such message in the public descriptors";
  const auto& public_ = found->second;
  EXPECT_EQ(ours.options().map_entry(), public_.options().map_entry());
  for (const auto& field : ours.field()) {
    SCOPED_TRACE(field.name());
    const pb::FieldDescriptorProto* match = nullptr;
    for (const auto& candidate : public_.field()) {
      if (candidate.name() == field.name()) {
        match = &candidate;
      }
    }
    // Stops before `match` is dereferenced below; the fields after this one then go unchecked for
    // this message.
    ASSERT_NE(match, nullptr) << "the public descriptors lack this field";
    EXPECT_EQ(field.number(), match->number());
    EXPECT_EQ(field.type(), match->type());
    EXPECT_EQ(field.label(), match->label());
    EXPECT_EQ(field.type_name(), match->type_name());
    // The oneof is compared by name and not by index, since an index counts positions within one
    // file. If ours declares fewer oneofs, the same one may be 0 here and 1 in the public message.
    EXPECT_EQ(field.has_oneof_index(), match->has_oneof_index());
    if (field.has_oneof_index() && match->has_oneof_index()) {
      EXPECT_EQ(ours.oneof_decl(field.oneof_index()).name(), public_.oneof_decl(match->oneof_index()).name());
    }
  }
  // Nested messages include the entry types of map fields, so the key and value types of a map are
  // compared here as well.
  for (const auto& nested : ours.nested_type()) {
    compareMessage(theirs, name + "." + nested.name(), nested);
  }
  for (const auto& nested : ours.enum_type()) {
    const auto enumName = name + "." + nested.name();
    SCOPED_TRACE(enumName);
    const auto publicEnum = theirs.enums.find(enumName);
    ASSERT_NE(publicEnum, theirs.enums.end()) << "no such enum in the public descriptors";
    for (const auto& value : nested.value()) {
      bool matched = false;
      for (const auto& candidate : publicEnum->second.value()) {
        if (candidate.name() == value.name()) {
          matched = true;
          EXPECT_EQ(value.number(), candidate.number()) << value.name();
        }
      }
      // A value whose name is unknown fails here; a known name with a different number has already
      // failed in the loop above.
      EXPECT_TRUE(matched) << value.name() << " is not a public value";
    }
  }
}

TEST(ProtocolDescriptorTests, EveryMessageFieldEnumAndMethodMatchesThePublicDescriptors) {
  const auto theirs = loadPublicDescriptors();
  // With nothing loaded, each message below would fail its lookup, so the test stops here and
  // leaves the load failures to explain why.
  ASSERT_FALSE(theirs.messages.empty());

  // One message stands in for its whole .proto: `file()` leads to the file that declares it, and
  // all top-level messages of that file are compared.
  const std::vector<const pb::FileDescriptor*> ours{
      google::firestore::v1::Document::descriptor()->file(),
      google::firestore::v1::DocumentMask::descriptor()->file(),
      google::firestore::v1::StructuredQuery::descriptor()->file(),
      google::firestore::v1::Write::descriptor()->file(),
      google::firestore::v1::ListenRequest::descriptor()->file(),
      google::rpc::Status::descriptor()->file(),
      google::type::LatLng::descriptor()->file()};
  int messages = 0;
  for (const auto* file : ours) {
    pb::FileDescriptorProto proto;
    // Turns the linked descriptor into the same proto form the public ones were parsed into, so
    // the two sides can be compared field by field.
    file->CopyTo(&proto);
    for (const auto& message : proto.message_type()) {
      compareMessage(theirs, "." + proto.package() + "." + message.name(), message);
      ++messages;
    }
    for (const auto& service : proto.service()) {
      const auto name = "." + proto.package() + "." + service.name();
      SCOPED_TRACE(name);
      const auto found = theirs.services.find(name);
      // Unlike an ASSERT inside compareMessage, this one sits in the test body and ends the whole
      // test, including the files not yet visited.
      ASSERT_NE(found, theirs.services.end());
      for (const auto& method : service.method()) {
        SCOPED_TRACE(method.name());
        const pb::MethodDescriptorProto* match = nullptr;
        for (const auto& candidate : found->second.method()) {
          if (candidate.name() == method.name()) {
            match = &candidate;
          }
        }
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(method.input_type(), match->input_type());
        EXPECT_EQ(method.output_type(), match->output_type());
        EXPECT_EQ(method.client_streaming(), match->client_streaming());
        EXPECT_EQ(method.server_streaming(), match->server_streaming());
      }
    }
  }
  // Guards against passing because there was little to compare. Nested messages are checked but do
  // not add to this count.
  EXPECT_GE(messages, 20);
}

// The check itself must catch a wrong number: a copy of one of our messages with a field moved.
TEST(ProtocolDescriptorTests, AMovedFieldNumberIsCaught) {
  const auto theirs = loadPublicDescriptors();
  pb::DescriptorProto value;
  google::firestore::v1::Value::descriptor()->CopyTo(&value);
  // The name stays the same, so the lookup still finds the public field and the number is all that
  // differs: 11, say, would become 111.
  value.mutable_field(0)->set_number(value.field(0).number() + 100);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    compareMessage(theirs, ".google.firestore.v1.Value", value);
  }
  // Checked after the reporter's scope has closed, so this expectation reaches the real test
  // result instead of the captured list. Zero would mean the moved number went unnoticed; more
  // than one would mean that something else in Value differs too.
  EXPECT_EQ(failures.size(), 1);
}

}  // namespace
