/*
 * Checks state that holds a value shared under a key, as seen by a test store and by a plain
 * store. The first test compares the reducer's shared write with the expected one and shows that
 * the expectation closure leaves the live value alone. The second changes the key from outside and
 * expects the store's observer to hear of it, together with the animation in force at the write.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "platform/Feature/FeatureTest.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Platform::Tests {
namespace {

inline constexpr auto selectedKey = SharedKey<std::optional<std::string>>::inMemory("featureTestSelected");

// A row that takes the app-wide selection when tapped.
struct SelectFeature {
  struct State {
    std::string id;
    // The states built here all refer to the same key, so a write through one store is visible to
    // another that is still alive.
    Shared<std::optional<std::string>> selected{selectedKey};
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, id, selected)
  };
  using Tapped = Tag<"tapped">;
  using Action = std::variant<Tapped>;
  Effect<Action> reduce(State& state, const Action&) const {
    state.selected.set(state.id);
    return {};
  }
};

struct SharedStateTest : FeatureTest {};

TEST_F(SharedStateTest, aSharedWriteIsAssertedOnASnapshotThatNeverTouchesTheLiveKey) {
  auto store = testStore<SelectFeature>(SelectFeature::State{"T1"});
  store.send(SelectFeature::Tapped{}, [](auto& s) { s.selected.set("T1"); });
  EXPECT_EQ(Shared{selectedKey}.value(), std::optional<std::string>("T1"));
  store.finish();  // before another row takes the selection, which this store would see

  // The macro wants exactly one non-fatal failure containing the given text. Clearing the key
  // first makes the tap a real change from none to "T2", which then disagrees with the closure's
  // "T9".
  EXPECT_NONFATAL_FAILURE(
      {
        Shared{selectedKey}.set(std::nullopt);
        auto other = testStore<SelectFeature>(SelectFeature::State{"T2"});
        other.send(SelectFeature::Tapped{}, [](auto& s) { s.selected.set("T9"); });
      },
      R"(selected  (shared "featureTestSelected") expected "T9",  actual "T2")");
  EXPECT_EQ(Shared{selectedKey}.value(), std::optional<std::string>("T2"));  // the closure wrote a copy
}

TEST_F(SharedStateTest, aStorePublishesWhenASharedKeyItsStateHoldsChangesElsewhere) {
  auto store = makeStore<SelectFeature>(SelectFeature::State{"T1"});
  std::vector<std::optional<std::string>> seen;
  std::vector<std::optional<Animation>> animations;
  auto watch = store.observe([](const SelectFeature::State& s) { return s.selected.value(); },
                             [&](const std::optional<std::string>& value, const std::optional<Animation>& animation) {
                               seen.push_back(value);
                               animations.push_back(animation);
                             });
  const auto fade = Animation::easeOut(0.2);
  {
    // The scope closes before the loop runs, so the observer can receive fade only if it was
    // picked up at the moment of the write.
    const SharedChangeContext::Scope carried{std::any(fade)};  // as a store's send does
    Shared{selectedKey}.set("T7");
  }
  loop.runUntilIdle();
  // One entry means that observing did not report the initial value and that the single write led
  // to a single call.
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"T7"}));
  EXPECT_EQ(animations, (std::vector<std::optional<Animation>>{fade}));
}

}  // namespace
}  // namespace Platform::Tests
