/*
 * Checks how the text of a link becomes a route, or no route at all. The first test sends a table
 * of links through DeepLink::route, which reads the target from the host for the custom scheme and
 * from the path for https links on the web domain. The second takes the web domain away. The last
 * calls the host table, the path table and the id lookup directly on parsed URLs, to show that
 * each reads its own part and leaves the choice between them to route.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "app/Sources/Navigation/DeepLink.hpp"
#include "platform/Base/URLComponents.hpp"

namespace Vorna {
namespace {

using Route = DeepLinkRoute;
// The host that web links must match exactly; a subdomain or another letter case gives no route.
constexpr std::string_view domain = "vorna.example";

TEST(DeepLink, RoutesLinksByTheirHostOrWebPath) {
  // An expected value of nullopt means that the link must be refused; the name labels the row when
  // it fails.
  struct Case {
    const char* name;
    const char* url;
    std::optional<Route> expected;
  };
  const Case cases[] = {
      {"every custom-scheme name", "kobrant://planner", Route{Route::Planner{}}},
      {"today", "kobrant://today", Route{Route::Today{}}},
      {"quick add today", "kobrant://quick-add-today", Route{Route::QuickAddToday{}}},
      {"quick add inbox", "kobrant://quick-add-inbox", Route{Route::QuickAddInbox{}}},
      {"project", "kobrant://project?id=P1", Route{Route::Project{"P1"}}},
      {"task editor", "kobrant://task-editor?id=T1", Route{Route::TaskEditor{"T1"}}},
      {"quick add project", "kobrant://quick-add-project?id=P2", Route{Route::QuickAddProject{"P2"}}},
      // The custom scheme ignores its path, other query items, the fragment, user and port.
      {"path ignored", "kobrant://today/anything", Route{Route::Today{}}},
      {"other query item ignored", "kobrant://today?x=1", Route{Route::Today{}}},
      {"fragment, user and port ignored", "kobrant://me:pw@project:8080/x?y&id=P#top", Route{Route::Project{"P"}}},
      {"first id wins", "kobrant://project?id=A&id=B", Route{Route::Project{"A"}}},
      {"id after other items", "kobrant://task-editor?x=1&id=T", Route{Route::TaskEditor{"T"}}},
      {"id is percent-decoded", "kobrant://project?id=a%20b%2Fc%C3%A9", Route{Route::Project{"a b/cé"}}},
      {"plus stays a plus", "kobrant://project?id=a+b", Route{Route::Project{"a+b"}}},
      {"an id needs no other check", "kobrant://project?id=no-such-project", Route{Route::Project{"no-such-project"}}},
      // Missing or empty ids give no route.
      {"empty id", "kobrant://project?id=", std::nullopt},
      {"no query", "kobrant://project", std::nullopt},
      {"empty query", "kobrant://task-editor?", std::nullopt},
      {"id without equals sign", "kobrant://project?id", std::nullopt},
      {"first id empty though a later one is set", "kobrant://project?id=&id=B", std::nullopt},
      {"name differs in case", "kobrant://project?ID=A", std::nullopt},
      {"id not UTF-8", "kobrant://task-editor?id=%FF", std::nullopt},
      // Names and schemes compare exactly.
      {"unknown host", "kobrant://settings", std::nullopt},
      {"host in upper case", "kobrant://Today", std::nullopt},
      {"scheme in upper case", "KOBRANT://today", std::nullopt},
      {"no host", "kobrant:today", std::nullopt},
      {"empty host", "kobrant:///today", std::nullopt},
      {"no scheme", "today", std::nullopt},
      {"no scheme, web path", "/today", std::nullopt},
      {"empty text", "", std::nullopt},
      {"another scheme", "mailto:today", std::nullopt},
      // Web links: only https on the web domain, the path names the target.
      {"web planner", "https://vorna.example/planner", Route{Route::Planner{}}},
      {"web path with trailing slash", "https://vorna.example/today/", Route{Route::Today{}}},
      {"web task editor", "https://vorna.example/task-editor?id=T9#x", Route{Route::TaskEditor{"T9"}}},
      {"web quick add project", "https://vorna.example/quick-add-project?id=P", Route{Route::QuickAddProject{"P"}}},
      {"web id route without id", "https://vorna.example/project", std::nullopt},
      {"web path deeper", "https://vorna.example/planner/x", std::nullopt},
      {"web root", "https://vorna.example/", std::nullopt},
      {"web link on another host", "https://other.example/planner", std::nullopt},
      {"web link on a subdomain", "https://www.vorna.example/planner", std::nullopt},
      {"web host in upper case", "https://Vorna.example/planner", std::nullopt},
      {"unencrypted web scheme", "http://vorna.example/planner", std::nullopt},
      {"web host names the target", "https://planner", std::nullopt},
      {"web link without host", "https:/planner", std::nullopt},
      {"custom scheme on a web path", "kobrant://vorna.example/planner", std::nullopt},
      // Text that is no URL.
      {"space", "kobrant://project?id=a b", std::nullopt},
      {"broken escape", "kobrant://project?id=%zz", std::nullopt},
      {"control character", "kobrant://today\n", std::nullopt},
      {"port not a number", "kobrant://today:x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeepLink::route(c.url, domain), c.expected) << c.url;
  }
}

TEST(DeepLink, WebLinksNeedAWebDomain) {
  for (const char* url : {"https://vorna.example/planner", "https:///planner", "https://planner", "https:/planner"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(DeepLink::route(url, ""), std::nullopt);
  }
  // The custom scheme does not depend on the web domain, so it still routes.
  EXPECT_EQ(DeepLink::route("kobrant://today", ""), Route{Route::Today{}});
}

TEST(DeepLink, EachTableReadsOnlyItsOwnPart) {
  // Host and path name different targets here, so a table that read the wrong part would give the
  // wrong route. The scheme is https, yet the host table still answers: checking the scheme is not
  // its task.
  const auto web = Platform::URLComponents::parse("https://today/planner?id=X");
  ASSERT_TRUE(web);
  EXPECT_EQ(DeepLink::routeForPath(*web), Route{Route::Planner{}});
  EXPECT_EQ(DeepLink::routeForHost(*web), Route{Route::Today{}});

  // Without "//" there is no host, and "planner" is the path, so neither table finds a target.
  const auto bare = Platform::URLComponents::parse("kobrant:planner");
  ASSERT_TRUE(bare);
  EXPECT_EQ(DeepLink::routeForHost(*bare), std::nullopt);
  EXPECT_EQ(DeepLink::routeForPath(*bare), std::nullopt);  // a path without its leading "/"
  // The lookup takes the item's name as an argument and gives nullopt when the query has no such
  // item.
  EXPECT_EQ(DeepLink::idQueryItem("id", *web), "X");
  EXPECT_EQ(DeepLink::idQueryItem("other", *web), std::nullopt);
}

}  // namespace
}  // namespace Vorna
