/*
 * Runs People API searches against a fake Google server over HTTP and checks the status and JSON
 * that come back. The fixture's constructor fills the fake with people before a test body runs.
 * The tests then sign accounts in with chosen scopes, and get sends the request with the bearer
 * token for the given address. One test is a table of targets with their expected replies. The
 * other depends on the order of its three searches, because the empty one changes what the next
 * one finds.
 */
#include "platform/Tests/GoogleTestServer/FakeGoogleFixture.hpp"

namespace Platform::Testing {
namespace {

struct FakePeople : FakeGoogleFixture {
  // The order of these calls shows in the expected replies. Contacts and other contacts share one
  // running number, so Grace is people/c1, the nameless contact people/c2 and Alan
  // otherContacts/c3. Adding somebody earlier shifts the ids in the table below.
  FakePeople() {
    people.addContact(ada,
                      {"Grace Hopper", "grace@example.com", "https://photos.invalid/grace.png"});
    // With no name, this contact can be matched by address alone, and a reply masked to names
    // carries just its resourceName and etag.
    people.addContact(ada, {"", "nameless@example.com", ""});
    people.addOtherContact(ada, {"Alan Turing", "alan@example.com", ""});
    people.addDirectoryPerson("example.com", {"Edsger Dijkstra", "edsger@example.com", ""});
  }

  HttpResponse get(const std::string& pathAndQuery, const std::string& email,
                   const char* method = "GET") {
    HttpRequest request = HttpRequest::get(server.url(pathAndQuery));
    // The request is built as a GET and its method then replaced, so a POST goes out with the same
    // URL and token as the search it is compared with.
    request.method = method;
    request.bearer(tokenFor(email));
    return awaitBlocking(http.send(std::move(request)));
  }
};

TEST_F(FakePeople, SearchesAsThePeopleApiDoes) {
  signIn(ada, {"contacts.readonly", "contacts.other.readonly", "directory.readonly"}, true);
  // This account holds the directory scope but has no domain, so its 403 below comes from the
  // missing domain and not from a missing scope.
  signIn("solo@gmail.example", {"directory.readonly"});
  signIn("nocontacts@example.com", {"calendar"});
  struct Case {
    const char* name;
    const char* target;
    const char* email;
    int status;
    const char* body;  // what the reply's JSON holds (members compared as given), or nothing
  };
  // The directory row must stay at index 6, since its target is used again after the loop. The
  // first two rows also pin the matching: "hop" finds the second word of "Grace Hopper", and
  // "NAMELESS" finds a lower-case address.
  const Case cases[] = {
      {"a contact by a name's prefix",
       "/v1/people:searchContacts?query=hop&readMask=names,emailAddresses", ada, 200,
       R"({"results": [{"person": {"resourceName": "people/c1", "etag": "%Epeople/c1",
           "names": [{"metadata": {"primary": true, "source": {"type": "CONTACT", "id": "people/c1"}},
                      "displayName": "Grace Hopper", "unstructuredName": "Grace Hopper"}],
           "emailAddresses": [{"metadata": {"primary": true, "source": {"type": "CONTACT", "id": "people/c1"}},
                               "value": "grace@example.com"}]}}]})"},
      {"a contact without a name, by address",
       "/v1/people:searchContacts?query=NAMELESS&readMask=names", ada, 200,
       R"({"results": [{"person": {"resourceName": "people/c2", "etag": "%Epeople/c2"}}]})"},
      {"nothing matches", "/v1/people:searchContacts?query=zz&readMask=names", ada, 200, "{}"},
      {"no read mask", "/v1/people:searchContacts?query=g", ada, 400, nullptr},
      {"more than 30 a page", "/v1/people:searchContacts?query=g&readMask=names&pageSize=31", ada,
       400, nullptr},
      {"other contacts", "/v1/otherContacts:search?query=tur&readMask=emailAddresses", ada, 200,
       R"({"results": [{"person": {"resourceName": "otherContacts/c3", "etag": "%EotherContacts/c3",
           "emailAddresses": [{"metadata": {"primary": true, "source": {"type": "OTHER_CONTACT", "id": "otherContacts/c3"}},
                               "value": "alan@example.com"}]}}]})"},
      {"the directory",
       "/v1/"
       "people:searchDirectoryPeople?query=eds&readMask=names&sources=DIRECTORY_SOURCE_TYPE_DOMAIN_"
       "PROFILE",
       ada, 200, nullptr},
      {"the directory spelled sources[]",
       "/v1/"
       "people:searchDirectoryPeople?query=eds&readMask=names&sources%5B%5D=DIRECTORY_SOURCE_TYPE_"
       "DOMAIN_PROFILE",
       ada, 400, nullptr},
      {"the directory without sources", "/v1/people:searchDirectoryPeople?query=eds&readMask=names",
       ada, 400, nullptr},
      {"the directory for an account of no domain",
       "/v1/"
       "people:searchDirectoryPeople?query=eds&readMask=names&sources=DIRECTORY_SOURCE_TYPE_DOMAIN_"
       "PROFILE",
       "solo@gmail.example", 403, nullptr},
      {"no contacts scope", "/v1/people:searchContacts?query=g&readMask=names",
       "nocontacts@example.com", 403, nullptr},
      {"an unknown token", "/v1/people:searchContacts?query=g&readMask=names", "nobody@example.com",
       401, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResponse response = get(c.target, c.email);
    EXPECT_EQ(response.status, c.status) << response.body;
    // Both sides are parsed, so spacing and key order do not matter, but a member too many in the
    // reply fails the row. Rows with a null body check the status alone.
    if (c.body)
      EXPECT_EQ(parseJson(response.body), parseJson(c.body));
  }
  // The directory row gave no body to compare, so the person found is checked here by display
  // name.
  const Json directory = parseJson(get(cases[6].target, ada).body);
  EXPECT_EQ(directory["people"][0]["names"][0]["displayName"], "Edsger Dijkstra");
  // The same target and token succeed as a GET, so the 404 is due to the method.
  EXPECT_EQ(get("/v1/people:searchContacts?query=g&readMask=names", ada, "POST").status, 404);
}

TEST_F(FakePeople, AColdAccountFindsNothingBeforeAnEmptySearch) {
  signIn(ada, {"contacts.readonly"});
  people.setCold(ada);
  // The query comes last so that a term can be appended, and the bare string is itself the empty
  // search.
  const std::string search = "/v1/people:searchContacts?readMask=names&query=";
  EXPECT_EQ(get(search + "grace", ada).body, "{}");
  // This reply is as empty as the one before, but the request warms the account up: the same
  // "grace" search that found nothing above now finds its contact.
  EXPECT_EQ(get(search, ada).body, "{}");
  EXPECT_THAT(get(search + "grace", ada).body, ::testing::HasSubstr("Grace Hopper"));
}

}  // namespace
}  // namespace Platform::Testing
