/*
 * Keeps seven vector drawings as compile-time SVG text and hands them out as two ordered lists of
 * image records. Each drawing is a run of adjacent raw string literals that the compiler joins
 * without separators: the first piece opens the svg element with its viewBox and the last one
 * closes it, so a new shape belongs between those two. The drawings have no shared state, and a
 * call copies its group's text into fresh strings that the returned records own. The record's last
 * field decides whether a drawing keeps its fills or takes the colour it is drawn in.
 */
#include "app/Sources/DesignSystem/VornaIllustrations.hpp"

namespace Vorna::VornaIllustrations {

namespace {

// A week strip with three days of coloured events, the middle day marked as today.
constexpr std::string_view calendarCard =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 240 160">)svg"
    R"svg(<rect x="20" y="16" width="200" height="128" rx="16" fill="#FFFFFF" stroke="#E3E5EA" stroke-width="2"/>)svg"
    R"svg(<rect x="20" y="16" width="200" height="30" rx="16" fill="#3E95FF"/><rect x="20" y="32" width="200" height="14" fill="#3E95FF"/>)svg"
    R"svg(<circle cx="46" cy="31" r="4" fill="#FFFFFF" opacity="0.8"/><circle cx="60" cy="31" r="4" fill="#FFFFFF" opacity="0.8"/>)svg"
    R"svg(<path d="M86 46 V144 M153 46 V144" stroke="#EEF0F3" stroke-width="2"/>)svg"
    R"svg(<rect x="92" y="50" width="56" height="90" rx="8" fill="#3E95FF" opacity="0.08"/>)svg"
    R"svg(<rect x="28" y="58" width="50" height="22" rx="6" fill="#32B835" opacity="0.85"/>)svg"
    R"svg(<rect x="96" y="70" width="48" height="36" rx="6" fill="#3E95FF"/>)svg"
    R"svg(<rect x="160" y="56" width="52" height="18" rx="6" fill="#FE7100" opacity="0.85"/>)svg"
    R"svg(<rect x="28" y="100" width="50" height="30" rx="6" fill="#8740F8" opacity="0.75"/>)svg"
    R"svg(<rect x="160" y="96" width="52" height="34" rx="6" fill="#FFC276"/>)svg"
    R"svg(<rect x="102" y="78" width="30" height="5" rx="2.5" fill="#FFFFFF"/><rect x="102" y="88" width="20" height="4" rx="2" fill="#FFFFFF" opacity="0.7"/></svg>)svg";

// A checklist card: two ticked steps and one still open.
constexpr std::string_view starterGuideCard =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 240 160">)svg"
    R"svg(<rect x="40" y="14" width="160" height="132" rx="16" fill="#FFFFFF" stroke="#E3E5EA" stroke-width="2"/>)svg"
    R"svg(<rect x="60" y="30" width="72" height="8" rx="4" fill="#1D1D1F" opacity="0.8"/>)svg"
    R"svg(<circle cx="70" cy="64" r="10" fill="#32B835"/><path d="M65 64 l4 4 l7 -8" fill="none" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>)svg"
    R"svg(<rect x="90" y="60" width="88" height="8" rx="4" fill="#C7CAD1"/>)svg"
    R"svg(<circle cx="70" cy="94" r="10" fill="#32B835"/><path d="M65 94 l4 4 l7 -8" fill="none" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>)svg"
    R"svg(<rect x="90" y="90" width="70" height="8" rx="4" fill="#C7CAD1"/>)svg"
    R"svg(<circle cx="70" cy="124" r="9" fill="none" stroke="#3E95FF" stroke-width="2.5"/>)svg"
    R"svg(<rect x="90" y="120" width="80" height="8" rx="4" fill="#3E95FF" opacity="0.6"/></svg>)svg";

// A wrapped present with sparkles: something new has arrived.
constexpr std::string_view whatsNewCard =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 240 160">)svg"
    R"svg(<rect x="78" y="66" width="84" height="70" rx="10" fill="#FE7100"/>)svg"
    R"svg(<rect x="70" y="50" width="100" height="24" rx="8" fill="#FF9A5A"/>)svg"
    R"svg(<rect x="113" y="50" width="14" height="86" fill="#FFC276"/>)svg"
    R"svg(<path d="M120 50 C104 28 86 34 96 48 Z M120 50 C136 28 154 34 144 48 Z" fill="#FF6B86"/>)svg"
    R"svg(<path d="M56 40 l4 10 l10 4 l-10 4 l-4 10 l-4 -10 l-10 -4 l10 -4 z" fill="#3E95FF"/>)svg"
    R"svg(<path d="M186 30 l3 7 l7 3 l-7 3 l-3 7 l-3 -7 l-7 -3 l7 -3 z" fill="#8740F8"/>)svg"
    R"svg(<path d="M190 96 l2.5 6 l6 2.5 l-6 2.5 l-2.5 6 l-2.5 -6 l-6 -2.5 l6 -2.5 z" fill="#32B835"/></svg>)svg";

// A sun over the day's timeline, with the hours' tasks as bars.
constexpr std::string_view daySummary =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 240 160">)svg"
    R"svg(<circle cx="184" cy="40" r="18" fill="#FFC276"/>)svg"
    R"svg(<g stroke="#FFC276" stroke-width="4" stroke-linecap="round"><path d="M184 10 v6 M184 64 v6 M154 40 h6 M208 40 h6 M163 19 l4 4 M201 57 l4 4 M205 19 l-4 4 M167 57 l-4 4"/></g>)svg"
    R"svg(<path d="M30 40 V140" stroke="#C7CAD1" stroke-width="3" stroke-linecap="round"/>)svg"
    R"svg(<circle cx="30" cy="56" r="6" fill="#3E95FF"/><rect x="46" y="49" width="92" height="14" rx="7" fill="#3E95FF" opacity="0.85"/>)svg"
    R"svg(<circle cx="30" cy="88" r="6" fill="#32B835"/><rect x="46" y="81" width="124" height="14" rx="7" fill="#32B835" opacity="0.85"/>)svg"
    R"svg(<circle cx="30" cy="120" r="6" fill="#FE7100"/><rect x="46" y="113" width="70" height="14" rx="7" fill="#FE7100" opacity="0.85"/></svg>)svg";

// The main window in miniature: a sidebar, a title and task rows with check boxes.
constexpr std::string_view onboardingPreview =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 320 200">)svg"
    R"svg(<rect x="4" y="4" width="312" height="192" rx="14" fill="#FFFFFF" stroke="#D9DCE2" stroke-width="2"/>)svg"
    R"svg(<path d="M18 4 H86 V196 H18 A14 14 0 0 1 4 182 V18 A14 14 0 0 1 18 4 Z" fill="#F2F3F6"/>)svg"
    R"svg(<circle cx="18" cy="18" r="4" fill="#FF5F57"/><circle cx="30" cy="18" r="4" fill="#FEBC2E"/><circle cx="42" cy="18" r="4" fill="#28C840"/>)svg"
    R"svg(<rect x="16" y="40" width="58" height="12" rx="6" fill="#3E95FF" opacity="0.9"/>)svg"
    R"svg(<rect x="16" y="62" width="48" height="8" rx="4" fill="#C7CAD1"/><rect x="16" y="80" width="54" height="8" rx="4" fill="#C7CAD1"/><rect x="16" y="98" width="40" height="8" rx="4" fill="#C7CAD1"/>)svg"
    R"svg(<rect x="104" y="30" width="90" height="12" rx="6" fill="#1D1D1F" opacity="0.85"/>)svg"
    R"svg(<g fill="none" stroke="#A1A4AB" stroke-width="2"><rect x="104" y="62" width="14" height="14" rx="4"/><rect x="104" y="122" width="14" height="14" rx="4"/></g>)svg"
    R"svg(<rect x="104" y="92" width="14" height="14" rx="4" fill="#3E95FF"/><path d="M107.5 99 l2.5 2.5 l4.5 -5" fill="none" stroke="#FFFFFF" stroke-width="2" stroke-linecap="round"/>)svg"
    R"svg(<rect x="128" y="65" width="120" height="8" rx="4" fill="#C7CAD1"/><rect x="128" y="95" width="96" height="8" rx="4" fill="#C7CAD1" opacity="0.6"/>)svg"
    R"svg(<rect x="128" y="125" width="140" height="8" rx="4" fill="#C7CAD1"/><rect x="258" y="124" width="40" height="10" rx="5" fill="#FE7100" opacity="0.8"/></svg>)svg";

// The name as a word mark: a template, tinted with the text colour of where it is shown.
constexpr std::string_view onboardingText =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 240 80">)svg"
    R"svg(<text x="120" y="58" text-anchor="middle" font-family="Quicksand" font-weight="700" font-size="56" fill="#000000">Vorna</text>)svg"
    R"svg(<circle cx="206" cy="20" r="6" fill="#000000"/></svg>)svg";

// The team's mark: two interlocking rounded squares.
constexpr std::string_view teamLogo =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">)svg"
    R"svg(<rect x="6" y="6" width="34" height="34" rx="10" fill="#3E95FF"/>)svg"
    R"svg(<rect x="24" y="24" width="34" height="34" rx="10" fill="#FE7100" opacity="0.9"/>)svg"
    R"svg(<rect x="24" y="24" width="16" height="16" rx="4" fill="#FFFFFF" opacity="0.85"/></svg>)svg";

}  // namespace

// Builds a new vector on each call, so a caller may keep or change the result without touching the
// constants. A record's name is only a view, but it points at a string literal, which lives as
// long as the program, while the SVG text is copied into the record. The order of the entries is
// the order the caller receives, so a new card has to be placed where the catalogue should list
// it.
std::vector<ImageAsset> cards() {
  // The fields are filled by position: name, icon set file, SVG text, template flag. The empty
  // second field says that the artwork comes from the third. The false must be written out because
  // the flag is true by default, and a template would lose its several colours to one tint. These
  // four drawings share a 240 by 160 viewBox, a ratio of 3 to 2, so fitted into a 120 by 120 frame
  // each covers 120 by 80.
  return {{"calendar-card-detail", "", std::string(calendarCard), false},
          {"starter-guide-card-detail", "", std::string(starterGuideCard), false},
          {"whats-new-card-detail", "", std::string(whatsNewCard), false},
          {"day-summary-tutorial", "", std::string(daySummary), false}};
}

// Works as the card list does, but its three drawings differ in shape: 320 by 200 for the window
// preview, 240 by 80 for the word mark and 64 by 64 for the logo. A frame of one fixed shape
// therefore leaves different margins around them. Fitted into 160 by 160, the preview covers 160
// by 100, the word mark about 160 by 53 and the logo the whole square.
std::vector<ImageAsset> onboarding() {
  // The word mark is the one entry with a true flag. Its letters and its dot are both plain black,
  // so a tint can replace the colour without losing any detail, whereas the preview and the logo
  // tell their parts apart by colour. The word mark is also the only one with a text element: its
  // look depends on the Quicksand family being available to the renderer, while the other drawings
  // consist of shapes alone.
  return {{"onboarding-preview", "", std::string(onboardingPreview), false},
          {"onboarding-text", "", std::string(onboardingText), true},
          {"kob-rant-team-logo", "", std::string(teamLogo), false}};
}

}  // namespace Vorna::VornaIllustrations
