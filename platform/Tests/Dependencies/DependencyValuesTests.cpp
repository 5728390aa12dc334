/*
 * Checks how a dependency gets its value: from an override if there is one, otherwise from the
 * base, which makes the value its mode calls for and keeps it. Copies share their base but not
 * later overrides. Issues go to a recorder so that a test can read them, and the scoped form lays
 * overrides over the process default for the length of one call.
 */
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

#include <gmock/gmock.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Platform::DependencyValues;
using Mode = Platform::DependencyValues::Mode;

// Records reported issues instead of stopping the program.
struct IssueRecorder {
  // Has to stay declared before the next member: that member's initializer installs a reporter
  // that writes here, and members are built in order of declaration. The reporter holds this, so a
  // recorder must not be copied or moved.
  std::vector<std::string> issues;
  Platform::IssueReporter previous = Platform::installIssueReporter(
      [this](std::string_view message, std::source_location) { issues.emplace_back(message); });
  // Puts the former reporter back, as the installed one would otherwise point at a dead object.
  ~IssueRecorder() { Platform::installIssueReporter(std::move(previous)); }
};

// Counts live values only; testValue leaves it alone. It is atomic because several threads may
// reach liveValue.
std::atomic<int> madeServices{0};

struct Service {
  std::string mode;
};

struct ServiceKey {
  using Value = std::shared_ptr<Service>;
  static constexpr std::string_view name = "service";
  static Value liveValue() {
    ++madeServices;
    return std::make_shared<Service>(Service{"live"});
  }
  static Value testValue() { return std::make_shared<Service>(Service{"test"}); }
};

struct LiveOnlyKey {  // no preview or test value of its own
  using Value = std::string;
  static constexpr std::string_view name = "liveOnly";
  static Value liveValue() { return "live"; }
};

TEST(DependencyValues, eachModeGivesItsOwnValueAndFallsBackAsTheKeyAllows) {
  IssueRecorder recorder;
  EXPECT_EQ(DependencyValues::base(Mode::live).get<ServiceKey>()->mode, "live");
  // ServiceKey has no preview value of its own, so preview mode falls back to the live one.
  EXPECT_EQ(DependencyValues::base(Mode::preview).get<ServiceKey>()->mode, "live");
  EXPECT_EQ(DependencyValues::base(Mode::test).get<ServiceKey>()->mode, "test");
  EXPECT_EQ(DependencyValues::base(Mode::preview).get<LiveOnlyKey>(), "live");
  EXPECT_TRUE(recorder.issues.empty());

  // A test that reads a key without a test value, without overriding it, fails loudly.
  EXPECT_THROW(DependencyValues::base(Mode::test).get<LiveOnlyKey>(), Platform::UnimplementedDependency);
  EXPECT_THAT(recorder.issues, testing::ElementsAre("Unimplemented: override DependencyValues.liveOnly in tests."));
}

TEST(DependencyValues, aBaseMakesEachValueOnceEvenWhenManyThreadsAskAtOnce) {
  madeServices = 0;
  const auto values = DependencyValues::base(Mode::live);
  // Sized before the threads start, so each writes an element of its own and the vector never
  // reallocates under them.
  std::vector<std::shared_ptr<Service>> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] { seen[i] = values.get<ServiceKey>(); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(madeServices.load(), 1);
  for (const auto& s : seen) EXPECT_EQ(s, seen.front());
  EXPECT_EQ(DependencyValues(values).get<ServiceKey>(), seen.front());  // copies share the base
  EXPECT_NE(DependencyValues::base(Mode::live).get<ServiceKey>(), seen.front());  // a new base its own
}

TEST(DependencyValues, anOverrideChangesOnlyTheCopyItWasSetOnAndTheNewestWins) {
  const auto base = DependencyValues::base(Mode::test);
  auto changed = base;
  // Setting the same key twice keeps the later value. The branch is copied after that and then
  // changed, which must not reach back into the copy it came from.
  changed.set<LiveOnlyKey>("first");
  changed.set<LiveOnlyKey>("second");
  auto branch = changed;
  branch.set<LiveOnlyKey>("branch");
  EXPECT_EQ(changed.get<LiveOnlyKey>(), "second");
  EXPECT_EQ(branch.get<LiveOnlyKey>(), "branch");
  EXPECT_EQ(base.get<ServiceKey>()->mode, "test");
  EXPECT_FALSE(base == changed);
  EXPECT_TRUE(changed == DependencyValues(changed));
}

TEST(BuiltInKeys, testValuesAreDeterministicOrFailLoudly) {
  IssueRecorder recorder;
  const auto values = DependencyValues::base(Mode::test);
  // Both generators come from one base and share its counter, so calls made in turn through uuid,
  // again and uuid give 0, 1 and 2.
  const auto uuid = values.get<Platform::UUIDKey>();
  const auto again = values.get<Platform::UUIDKey>();  // the same sequence, not a restart
  EXPECT_EQ(uuid().uuidString(), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(again().uuidString(), "00000000-0000-0000-0000-000000000001");
  EXPECT_EQ(uuid().uuidString(), "00000000-0000-0000-0000-000000000002");
  EXPECT_EQ(DependencyValues::base(Mode::test).get<Platform::UUIDKey>()().uuidString(),
            "00000000-0000-0000-0000-000000000000");  // each test base starts again

  // Reading the key succeeds and hands out a date generator or a clock; the failure comes when
  // that is used. The two uses make the two recorded issues.
  EXPECT_THROW(values.get<Platform::DateKey>()(), Platform::UnimplementedDependency);
  EXPECT_THROW((void)values.get<Platform::ContinuousClockKey>()->now(), Platform::UnimplementedDependency);
  EXPECT_EQ(recorder.issues.size(), 2U);

  auto pinned = values;
  pinned.set<Platform::DateKey>(Platform::DateGenerator::constant(Platform::Date(1000.0)));
  EXPECT_EQ(pinned.get<Platform::DateKey>()(), Platform::Date(1000.0));
}

TEST(BuiltInKeys, liveValuesAreRandomVersion4IdentifiersAndTheCurrentTime) {
  const auto values = DependencyValues::base(Mode::live);
  const auto a = values.get<Platform::UUIDKey>()();
  const auto b = values.get<Platform::UUIDKey>()();
  EXPECT_NE(a, b);
  // The upper half of byte 6 holds the version of a UUID.
  EXPECT_EQ(a.bytes()[6] >> 4, 4);
  const auto before = Platform::Date::now();
  const auto now = values.get<Platform::DateKey>()();
  EXPECT_GE(now, before);
  EXPECT_LE(now.timeIntervalSince(before), 60.0);
}

TEST(WithDependencies, overridesForTheSynchronousScopeOnlyAndNests) {
  IssueRecorder recorder;
  const auto previous = DependencyValues::processDefault();
  // With a test base as the process default, a read outside the overrides has no value to fall
  // back on and throws, which is how the end of the scope becomes visible.
  DependencyValues::setProcessDefault(DependencyValues::base(Mode::test));
  Platform::Dependency<LiveOnlyKey> liveOnly;
  std::vector<std::string> seen;
  Platform::withDependencies([](DependencyValues& d) { d.set<LiveOnlyKey>("outer"); }, [&] {
    seen.push_back(liveOnly());
    Platform::withDependencies([](DependencyValues& d) { d.set<LiveOnlyKey>("inner"); },
                               [&] { seen.push_back(liveOnly()); });
    seen.push_back(liveOnly());
  });
  // Only EXPECT checks are used from here on: a failing ASSERT would return before the process
  // default is restored and leave the test base to later tests.
  EXPECT_THAT(seen, testing::ElementsAre("outer", "inner", "outer"));
  EXPECT_THROW(liveOnly(), Platform::UnimplementedDependency) << "the override ended with its scope";
  DependencyValues::setProcessDefault(previous);
}

}  // namespace
