#pragma once

// The task list the search benchmarks and the search table's tests share: `count` tasks, completed
// ones included, in 50 projects. Of the tasks, 70 % are written in plain ASCII, 25 % mix in words
// with accents, the Turkish i's, ß, decomposed accents, Greek or Cyrillic, and 5 % also CJK and
// flags; half have notes (5 to 45 words), half are dated, a fifth are done. The same seed gives
// the same tasks.

#include <random>
#include <string>
#include <vector>

#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::SearchSample {

inline const Platform::Date now(790'000'000);

inline const std::vector<std::string> plainWords{
    "buy",    "milk",      "call",    "mom",      "quarterly", "budget", "review",  "plan",   "trip",
    "pay",    "rent",      "dentist", "appointment", "email",  "team",   "report",  "fix",    "bike",
    "book",   "flights",   "renew",   "passport", "prepare",   "slides", "clean",   "garage", "water",
    "plants", "paint",     "groceries", "invoice", "meeting",  "notes",  "draft",   "garden", "tickets"};
inline const std::vector<std::string> accentedWords{
    "café",    "réunion",   "Übersicht", "naïve",  "Größe",    "написать", "встреча", "λογαριασμός",
    "façade",  "crème",     "İstanbul",  "ılık",   "KIRMIZI",  "Straße",   "STRASSE", "cafe\u0301",
    "re\u0301sume\u0301"};
inline const std::vector<std::string> wideWords{"会议", "買い物", "報告書", "\U0001F1E9\U0001F1EA",
                                                "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"};

// A phrase of `count` words; `mix` 0 is ASCII only, 1 mixes in accented words, 2 also CJK and flags.
inline std::string phrase(std::mt19937& random, int count, int mix) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (!out.empty()) out += ' ';
    const auto pick = random() % 10;
    std::string word;
    if (mix >= 2 && pick == 0) {
      word = wideWords[random() % wideWords.size()];
    } else if (mix >= 1 && pick < 3) {
      word = accentedWords[random() % accentedWords.size()];
    } else {
      word = plainWords[random() % plainWords.size()];
      if (random() % 4 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    }
    out += word;
  }
  return out;
}

inline ZelCore::TaskDo makeTask(std::mt19937& random, int i) {
  ZelCore::TaskDo::Fields f;
  f.id = "TASK-" + std::to_string(i);
  const auto kind = random() % 20;
  const int mix = kind == 0 ? 2 : (kind < 6 ? 1 : 0);
  f.title = phrase(random, 2 + static_cast<int>(random() % 4), mix);
  if (random() % 2 == 0) f.notes = phrase(random, 5 + static_cast<int>(random() % 40), mix);
  f.projectID = "project-" + std::to_string(i % 50);
  f.sectionID = f.projectID;
  f.index = i;
  f.done = random() % 5 == 0;
  if (random() % 2 == 0) {
    f.startDate = now.addingTimeInterval(static_cast<double>(random() % 60) * 86'400.0 - 30 * 86'400.0);
    f.startDateIncludesTime = random() % 2 == 0;
  } else if (random() % 3 == 0) {
    f.deadline = now.addingTimeInterval(static_cast<double>(random() % 30) * 86'400.0);
  }
  return ZelCore::TaskDo(std::move(f));
}

inline Platform::IdentifiedArray<ZelCore::TaskDo> tasks(int count) {
  std::mt19937 random(42);
  std::vector<ZelCore::TaskDo> made;
  made.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) made.push_back(makeTask(random, i));
  return Platform::IdentifiedArray<ZelCore::TaskDo>(std::move(made));
}

inline Platform::IdentifiedArray<ZelCore::Project> projects() {
  Platform::IdentifiedArray<ZelCore::Project> made;
  for (int i = 0; i < 50; ++i) {
    made.append(ZelCore::Project("area", false, "#3E95FF", std::nullopt, "", "folder", "project-" + std::to_string(i),
                                 i, false, false, "", {}, "Project " + std::to_string(i)));
  }
  return made;
}

// The query typed one code point at a time (a flag arrives as two), then deleted back to its first
// character: the queries a search sees, keystroke by keystroke.
inline std::vector<std::string> keystrokes(const std::string& query) {
  std::vector<std::string> typed;
  for (std::size_t i = 1; i <= query.size(); ++i) {
    if (i < query.size() && (static_cast<unsigned char>(query[i]) & 0xC0U) == 0x80U) continue;
    typed.push_back(query.substr(0, i));
  }
  std::vector<std::string> all = typed;
  for (auto it = typed.rbegin() + 1; it != typed.rend(); ++it) all.push_back(*it);
  return all;
}

}  // namespace Vorna::SearchSample
