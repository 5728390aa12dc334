// Text typed into the event search against event titles, notes and locations, invalid UTF-8
// included. The input's first line is the query; each later line gives an event its title, and
// after a tab its notes, and after another its location; the line's first byte picks its start,
// its all-day flag and its calendar. Every keystroke of the query through the search bar's index
// gives exactly the hits of the plain search, which hold at most the limit, sorted by score; every
// hit survives its JSON in both date forms (as text too, where its texts are UTF-8).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchIndex.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Locale.hpp"

namespace {

using ZelCore::Event;

std::vector<std::string_view> pieces(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

Event eventFrom(std::string_view line, std::size_t index, Platform::Date now) {
  const auto byte = line.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(line.front());
  if (!line.empty()) line.remove_prefix(1);
  const auto parts = pieces(line, '\t');
  Event e;
  e.id = "e" + std::to_string(index);
  e.eventID = e.id;
  e.title = std::string(parts[0]);
  if (parts.size() > 1) e.notes = std::string(parts[1]);
  if (parts.size() > 2) e.location = std::string(parts[2]);
  e.isAllDay = (byte & 1) != 0;
  e.calendarID = (byte & 2) != 0 ? "hidden" : ((byte & 4) != 0 ? "gone" : "work");
  e.status = (byte & 8) != 0 ? ZelCore::EventStatus::cancelled : ZelCore::EventStatus::confirmed;
  e.startDate = now.addingTimeInterval((static_cast<int>(byte >> 4) - 8) * 43'200.0);
  e.endDate = e.startDate.addingTimeInterval(3600);
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Vorna;
  const auto [query, rest] = Fuzz::splitFirstLine(Fuzz::text(data, size));
  static const Platform::Locale locale("en_US");
  const Platform::Date now = Platform::Date::fromTimeIntervalSince1970(1'773'144'000);

  std::vector<Event> list;
  if (!rest.empty()) {
    for (const auto line : pieces(rest, '\n')) list.push_back(eventFrom(line, list.size(), now));
  }
  const auto events = std::make_shared<const std::vector<Event>>(std::move(list));
  ZelCore::UserCalendar work(ZelCore::AccessRole::owner, "#112233", "work", "Work", ZelCore::CalendarSource::appleCalendar());
  ZelCore::UserCalendar hidden(ZelCore::AccessRole::owner, "#445566", "hidden", "Hidden", ZelCore::CalendarSource::appleCalendar());
  hidden.isVisible = false;
  const Platform::IdentifiedArray<ZelCore::UserCalendar> calendars{work, hidden};

  EventSearchIndex index;
  index.prepare(events);
  const std::int64_t limit = query.empty() ? 50 : static_cast<std::uint8_t>(query.front()) % 8 + 1;
  const bool visibleOnly = !query.empty() && (static_cast<std::uint8_t>(query.front()) & 0x10) != 0;
  for (std::size_t typed = 0; typed <= query.size(); ++typed) {
    const EventSearchOptions options(std::string(query.substr(0, typed)), true, limit, std::nullopt, std::nullopt,
                                     visibleOnly);
    const auto plain = EventUtils::searchEvents(*events, calendars, options, now, locale);
    Fuzz::check(index.search(*events, calendars, options, now, locale) == plain,
                "the index gives the hits of the plain search");
    Fuzz::check(plain.size() <= static_cast<std::size_t>(limit), "no more hits than the limit");
    Fuzz::check(std::is_sorted(plain.begin(), plain.end(),
                               [](const EventSearchHit& a, const EventSearchHit& b) { return a.score > b.score; }),
                "hits come best first");
    for (const auto& hit : plain) {
      // ISO 8601 text keeps whole seconds, as every date here has.
      for (const auto form : {Platform::JsonDateForm::referenceSeconds, Platform::JsonDateForm::iso8601}) {
        const auto json = hit.toJson(form);
        Fuzz::check(EventSearchHit::decode(json, form) == hit, "a hit survives its JSON");
        std::string text;
        try {
          text = json.dump();
        } catch (const Platform::Json::type_error&) {
          continue;  // texts that are not UTF-8 have no JSON text
        }
        Fuzz::check(EventSearchHit::decode(Platform::parseJson(text), form) == hit, "a hit survives its JSON text");
      }
    }
  }
  return 0;
}
