#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"

namespace Vorna {
namespace {

TEST(SyncTokenStore, OneAccountsTokensAreFoundWhateverTheAddressSpelling) {
  Platform::TestMainLoop loop;
  const auto store = std::make_shared<SyncTokenStore>();
  loop.runToCompletion(store->setToken("t1", " Ann@Example.com\n", "primary"));
  loop.runToCompletion(store->setToken("t2", "ann@example.com", "work"));
  loop.runToCompletion(store->setToken("b1", "annb@example.com", "primary"));
  loop.runToCompletion(store->setToken("t1b", "ANN@example.com", "primary"));
  EXPECT_EQ(loop.runToCompletion(store->token("ann@example.com", "primary")), std::optional<std::string>("t1b"));

  loop.runToCompletion(store->removeToken("ann@EXAMPLE.com ", "work"));
  EXPECT_EQ(loop.runToCompletion(store->token("ann@example.com", "work")), std::nullopt);

  // Only the account's own tokens go: "annb@…" merely shares the address's start.
  loop.runToCompletion(store->setToken("t2", "ann@example.com", "work"));
  loop.runToCompletion(store->removeTokens(" Ann@example.com"));
  EXPECT_EQ(loop.runToCompletion(store->token("ann@example.com", "primary")), std::nullopt);
  EXPECT_EQ(loop.runToCompletion(store->token("ann@example.com", "work")), std::nullopt);
  EXPECT_EQ(loop.runToCompletion(store->token("annb@example.com", "primary")), std::optional<std::string>("b1"));
}

}  // namespace
}  // namespace Vorna
