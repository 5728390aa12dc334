#pragma once

#include <memory>
#include <string>

#include "platform/GoogleTestServer/GoogleTestCaller.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Platform {

// The People API part of the fake Google service, below "/v1": people:searchContacts and
// otherContacts:search ("results" of {"person": …}), people:searchDirectoryPeople ("people").
// Each wants a readMask (the person's members it lists: names, emailAddresses, photos) and at
// most 30 results a page (the directory 500); the directory wants "sources" (the "sources[]"
// spelling is refused) and answers only accounts of a domain. A query matches a prefix of a word
// of the name or of the address, ignoring case. A "cold" account finds no contacts, as Google's
// cache finds none, until it has sent one search with an empty query. Safe to use from the
// server's threads.
class GoogleTestPeopleService {
 public:
  struct Person {
    std::string name;      // empty: the person has no name
    std::string email;
    std::string photoURL;  // empty: Google's default picture
  };

  GoogleTestPeopleService();
  ~GoogleTestPeopleService();
  GoogleTestPeopleService(const GoogleTestPeopleService&) = delete;
  GoogleTestPeopleService& operator=(const GoogleTestPeopleService&) = delete;

  void addContact(const std::string& ownerEmail, Person person);
  void addOtherContact(const std::string& ownerEmail, Person person);
  // A person of a domain's directory ("example.com"), seen by the domain accounts of it.
  void addDirectoryPerson(const std::string& domain, Person person);
  void setCold(const std::string& email, bool cold = true);

  // Answers a request routed below "/v1".
  TestResponse answer(const RecordedRequest& request, const GoogleTestCaller& caller);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
