/*
 * Checks what is derived from the declarations of a feature's actions and state: case names, paths
 * into nested actions, equality, printed text, bindings and differences. The tests compare exact
 * strings, so a renamed case, a reordered field or a changed format fails here. Failures and
 * scalars are covered too, since they appear inside the printed actions and states.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Describe.hpp"
#include "platform/Feature/Failure.hpp"
#include "platform/Tests/Feature/ExampleFeatures.hpp"

namespace Platform::Tests {
namespace {

using Search = SearchFeature;

// Names are the type names with a small first letter, so QueryChanged becomes "queryChanged".
// Order matters as well: Row is the last of 14 cases and has index 13, so a case added before it
// moves the index.
TEST(Cases, catalogueListsTheCasesInDeclarationOrderWithDerivedNames) {
  using C = Cases<Search::Action>;
  const std::vector<std::string_view> names(C::names.begin(), C::names.end());
  EXPECT_EQ(names, (std::vector<std::string_view>{"binding", "queryChanged", "perform", "searchResponse",
                                                  "clearTapped", "note", "noteTwice", "noteInOrder", "startTicking",
                                                  "stopTicking", "tick", "pinned", "detail", "row"}));
  std::vector<std::string_view> visited;
  C::forEach([&]<class Case>() { visited.push_back(caseName<Case>()); });
  EXPECT_EQ(visited, names);
  EXPECT_EQ(C::nameOf(Search::Action{Search::Note{"x"}}), "note");
  EXPECT_EQ(C::indexOf<Search::Row>(), 13u);
}

// Embedding wraps a child action in its parent case; extracting gives a pointer into the parent
// action, or null when that holds another case. The action embedded through Pinned is therefore
// not found through Detail.
TEST(Cases, pathsEmbedAndExtractThroughChildAndRowCases) {
  using Child = ChildPath<Search::Action, &Search::Pinned::action>;
  const Search::Action embedded = Child::embed(RowFeature::Tapped{});
  EXPECT_TRUE(std::holds_alternative<RowFeature::Tapped>(present(Child::extract(embedded))));
  EXPECT_EQ(Child::extract(Search::Action{Search::Perform{}}), nullptr);
  EXPECT_EQ((ChildPath<Search::Action, &Search::Detail::action>::extract(embedded)), nullptr);

  using Element = ElementPath<Search::Action, &Search::Row::id, &Search::Row::action>;
  // A row action carries the id of its element next to the child action, and extract returns the
  // whole case so that both can be read.
  const Search::Action row = Element::embed("r2", RowFeature::Incremented{});
  EXPECT_EQ(present(Element::extract(row)).id, "r2");
  using NotePath = CasePath<Search::Action, Search::Note>;
  EXPECT_EQ(present(NotePath::extract(NotePath::embed({"n"}))).text, "n");
}

// Equality needs the same case and equal fields: Note "x" differs from QueryChanged "x" although
// the text is the same, and a failed response differs from an empty list of results.
TEST(Cases, casesCompareAndPrintFieldByField) {
  const struct {
    Search::Action a;
    Search::Action b;
    bool equal;
  } cases[] = {
      {Search::Note{"x"}, Search::Note{"x"}, true},
      {Search::Note{"x"}, Search::Note{"y"}, false},
      {Search::Note{"x"}, Search::QueryChanged{"x"}, false},
      {Search::Perform{}, Search::Perform{}, true},
      {Search::Row{"a", RowFeature::Tapped{}}, Search::Row{"a", RowFeature::Tapped{}}, true},
      {Search::Row{"a", RowFeature::Tapped{}}, Search::Row{"b", RowFeature::Tapped{}}, false},
      {Search::Row{"a", RowFeature::Tapped{}}, Search::Row{"a", RowFeature::Incremented{}}, false},
      {Search::SearchResponse{std::vector<std::string>{"a"}}, Search::SearchResponse{std::vector<std::string>{"a"}},
       true},
      {Search::SearchResponse{std::unexpected(Failure::of(std::runtime_error("down")))},
       Search::SearchResponse{std::vector<std::string>{}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.a) + " vs " + describe(c.b));
    EXPECT_EQ(equal(c.a, c.b), c.equal);
  }
  // Strings inside a case are quoted and their own quotes escaped, so text that contains a quote
  // or a bracket cannot be mistaken for the structure around it.
  EXPECT_EQ(describe(Search::Action{Search::Note{"say \"hi\""}}), R"(note("say \"hi\""))");
  EXPECT_EQ(describe(Search::Action{Search::Perform{}}), "perform");
  EXPECT_EQ(describe(Search::Action{Search::Row{"r1", RowFeature::Tapped{}}}), R"(row("r1", tapped))");
  EXPECT_EQ(describe(Search::Action{Search::SearchResponse{std::unexpected(Failure::of(std::runtime_error("down")))}}),
            "searchResponse(failure(runtime_error: down))");
  EXPECT_EQ(describe(RowFeature::State{"r1", 2, true}), R"(State(id: "r1", count: 2, pending: true))");
}

// A binding is named by a chain of member pointers, so pinned then count gives "pinned.count".
// Both path and value count for equality, and apply writes only the field at the end of the path,
// which lets the two bindings below change one state in turn.
TEST(BindingAction, namesNestedPathsAndAppliesTheValue) {
  using Binding = Search::Binding;
  const Binding query = Binding::set<&Search::State::query>("milk");
  const Binding nested = Binding::set<&Search::State::pinned, &RowFeature::State::count>(7);
  EXPECT_EQ(nested.path(), "pinned.count");
  EXPECT_TRUE((nested.is<&Search::State::pinned, &RowFeature::State::count>()));
  EXPECT_FALSE(nested.is<&Search::State::query>());
  EXPECT_EQ(present(query.value<&Search::State::query>()), "milk");
  EXPECT_EQ(query, Binding::set<&Search::State::query>("milk"));
  EXPECT_NE(query, Binding::set<&Search::State::query>("eggs"));
  EXPECT_EQ(describe(Search::Action{nested}), "binding(pinned.count = 7)");

  Search::State state;
  nested.apply(state);
  query.apply(state);
  EXPECT_EQ(state.pinned.count, 7);
  EXPECT_EQ(state.query, "milk");
}

// Supplies a case name besides the message, so that two errors of one type with the same text can
// still be told apart.
class LookupError : public std::runtime_error, public CaseNamedError {
 public:
  enum class Code { notFound, unauthorized };
  LookupError(Code code, const std::string& text) : std::runtime_error(text), code_(code) {}
  Code code() const { return code_; }
  std::string_view caseName() const noexcept override { return enumCaseName(code_); }

 private:
  Code code_;
};

TEST(Failure, keepsTypeCaseAndTheOriginalError) {
  const Failure made = Failure::of(LookupError(LookupError::Code::unauthorized, "sign in again"));
  // Starts as a different error, so the checks below fail if the handler does not replace it.
  Failure caught = Failure::of(std::runtime_error("other"));
  try {
    throw LookupError(LookupError::Code::unauthorized, "sign in again");
  } catch (...) {
    // Called inside the handler, while there is a current exception to take.
    caught = Failure::current();
  }
  const Failure* both[] = {&made, &caught};
  for (const Failure* f : both) {
    EXPECT_EQ(f->typeName(), "LookupError");
    EXPECT_EQ(f->caseName(), "unauthorized");
    EXPECT_EQ(f->localizedDescription(), "sign in again");
    EXPECT_EQ(present(f->as<LookupError>()).code(), LookupError::Code::unauthorized);
    // Asking for an unrelated type gives null and does not throw.
    EXPECT_EQ(f->as<std::logic_error>(), nullptr);
    EXPECT_THROW(f->raise(), LookupError);
  }
  // The two failures hold separate exception objects, so equality goes by content and not by
  // identity. The next line changes the code alone, with the text unchanged, and that is enough to
  // make them differ.
  EXPECT_EQ(made, caught);
  EXPECT_NE(made, Failure::of(LookupError(LookupError::Code::notFound, "sign in again")));
  EXPECT_EQ(made.debugDescription(), "LookupError.unauthorized: sign in again");
}

// Values start in one column, two spaces after the longest path: rows[id "r1"] has 13 characters,
// so "query" is padded to 15. A row found on one side only is reported by its id and printed in
// full.
TEST(Describe, diffNamesEachDifferingFieldByItsPath) {
  Search::State expected;
  Search::State actual;
  actual.query = "milk";
  actual.pinned.count = 3;
  actual.rows.append(RowFeature::State{"r1"});
  const std::string text = diffText(expected, actual);
  EXPECT_NE(text.find(R"(query          expected "",  actual "milk")"), std::string::npos) << text;
  EXPECT_NE(text.find("pinned.count   expected 0,  actual 3"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(rows[id "r1"]  not expected: State(id: "r1", count: 0, pending: false))"),
            std::string::npos)
      << text;
}

// The defaulted comparison looks at both fields, the list names just one. Values that differ only
// in forgotten are thus unequal with no listed field to show for it.
struct Partly {
  int listed = 0;
  int forgotten = 0;
  bool operator==(const Partly&) const = default;
  VORNA_FIELDS(Partly, listed)
};

TEST(Describe, aDifferenceNoListedFieldExplainsPointsAtTheFieldList) {
  const std::string text = diffText(Partly{}, Partly{0, 1});
  EXPECT_NE(text.find("a field is missing from VORNA_FIELDS of Partly"), std::string::npos) << text;
}

// Neither enum has enumerators, so no value has a name and the underlying type decides: 5 is
// written as a number, 'q' as a character. The fixed underlying type is what makes such values
// legal.
enum class Unnamed : std::uint8_t {};
enum class Letter : char {};

// Scalars are written as the formatting library writes their own type: a float by its shortest
// text as a float (not widened to a double), a char as the character, the small integer types as
// numbers.
TEST(Describe, scalarsAreWrittenAsTheirOwnType) {
  const char* text = "plain";
  // The large value is the highest of 64 unsigned bits and would read -1 if it passed through a
  // signed type; 0.1F widened to a double would read 0.10000000149011612. A bare C string is
  // written without the quotes that string fields get.
  const std::vector<std::pair<std::string, std::string>> cases{
      {describe(42), "42"},
      {describe(-7L), "-7"},
      {describe(18446744073709551615ULL), "18446744073709551615"},
      {describe(0.1F), "0.1"},
      {describe(0.1), "0.1"},
      {describe(2.5L), "2.5"},
      {describe('x'), "x"},
      {describe(static_cast<signed char>(-3)), "-3"},
      {describe(static_cast<unsigned char>(200)), "200"},
      {describe(static_cast<short>(-12)), "-12"},
      {describe(true), "true"},
      {describe(static_cast<Unnamed>(5)), "5"},
      {describe(static_cast<Letter>('q')), "q"},
      {describe(text), "plain"},
      {describe(Date(86400.5)), "Date(86400.5)"},
      {describe(static_cast<const void*>(nullptr)), "0x0"},
  };
  for (const auto& [got, want] : cases) {
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace Platform::Tests
