/*
 * Swaps the window's content between two branches and turns window events and shared values into
 * actions. The constructor fills store_ first and then binds to it and to two shared values; the
 * bindings change gate_ or send through props_.store, while undo and redo notifications start a
 * reload through the database dependency. props_ and store_ hold the same store, one for sending
 * and building branches, the other for reading and binding, so both have to change together.
 */
#include "app/Sources/Navigation/ContentView.hpp"

#include "app/Sources/Components/WarningView.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Navigation/MainLayoutView.hpp"
#include "app/Sources/Onboarding/OnboardingView.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/UI/Box.hpp"
#include "platform/Undo/UndoManager.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
constexpr double onboardingMaxFrameWidth = 400;
}  // namespace

ContentView::ContentView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), finishedSwiftDataSync_(SharedKeys::finishedSwiftDataSync),
      authState_(SharedKeys::authState) {
  using namespace UI::Build;
  store_.replace(props_.store, UI::Transaction::none());
  UI::Box::make(this, vstack({.spacing = 0}, gate_.item().align(UI::Alignment::fill).maxSize(UI::infinity, UI::infinity)));
  warning_ = std::make_unique<CustomWarning>(*this);

  host_.bind(store_, [](const AppFeature::State& s) { return s.finishedOnboarding.value(); },
             [this](bool finished, const UI::Transaction& tx) {
               const Branch branch = finished ? Branch::working : Branch::onboarding;
               gate_.show(branch, [this, branch] { return makeBranch(branch); }, tx);
               // Comes after gate_.show, because the check reads gate_.id() and would otherwise
               // still see the branch before this change.
               letLinksThroughWhenReady();
             });
  host_.bind(finishedSwiftDataSync_, [](bool loaded) { return loaded; },
             [this](bool, const UI::Transaction&) { letLinksThroughWhenReady(); });
  // The bound value is just the user's ID, with an empty string standing for nobody signed in. The
  // handler reads memberSince from the shared value itself and falls back to the current time when
  // there is no user.
  host_.bind(authState_,
             [](const std::optional<AuthState>& auth) { return auth ? auth->user.userID : std::string(); },
             [this](const std::string& userID, const UI::Transaction&) {
               const auto auth = authState_.value();
               props_.store.send(AppFeature::SignedInUserChanged{
                   userID, auth ? auth->user.memberSince : Platform::Date::now()});
             });
  host_.onAppear([this] { appeared(); });
  host_.onDisappear([this] { props_.store.send(AppFeature::MainWindowVisibilityChanged{false}); });

  auto& center = Platform::NotificationCenter::defaultCenter();
  const auto reload = [this](const Platform::Signal&) { reloadAfterUndo(); };
  undone_ = center.observe(std::string(Platform::UndoManager::didUndoChangeNotification), Platform::MainActor::executor(), reload);
  redone_ = center.observe(std::string(Platform::UndoManager::didRedoChangeNotification), Platform::MainActor::executor(), reload);
}

// The observers' handler captures this, so both observations are cancelled before any member is
// destroyed.
ContentView::~ContentView() {
  undone_.cancel();
  redone_.cancel();
}

// The handlers reach props_.store through this, so after the assignment they send to the new
// store. A new undo manager is only kept here; appeared() is what passes it on.
void ContentView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
}

std::unique_ptr<QWidget> ContentView::makeBranch(Branch branch) {
  if (branch == Branch::onboarding) {
    return std::make_unique<OnboardingView>(OnboardingView::Props{
        .maxFrameWidth = onboardingMaxFrameWidth,
        .store = props_.store.scope<&AppFeature::State::onboardingState, &AppFeature::OnboardingAction::action>()});
  }
  return std::make_unique<MainLayoutView>(MainLayoutView::Props{.store = props_.store});
}

// An activation sends two actions, the phase change first and then OnAppear. It does not go
// through appeared(), so the undo manager is not handed over again.
void ContentView::handleScenePhase(ScenePhase phase) {
  props_.store.send(AppFeature::ScenePhaseChanged{phase});
  if (phase == ScenePhase::active) {
    props_.store.send(AppFeature::OnAppear{});
  }
}

void ContentView::appeared() {
  props_.store.send(AppFeature::OnAppear{});
  // The store actor attaches later undo groups to this window's manager.
  Platform::spawn(Platform::MainActor::executor(),
                  [db = Platform::Dependency<SwiftDataKey>{}(), manager = props_.undoManager]() -> Platform::Async<void> {
                    // Named first: g++ 12 destroys a temporary made inside an awaited expression twice.
                    auto attaching = db->setUndoManager(UndoManagerBox{manager});
                    co_await std::move(attaching);
                  });
}

// The task captures the database handle and not this, so it can outlast the view.
void ContentView::reloadAfterUndo() const {
  if (!store_.state().finishedOnboarding.value()) {
    return;  // onboarding has nothing to reload
  }
  Platform::spawn(Platform::MainActor::executor(), [db = Platform::Dependency<SwiftDataKey>{}()]() -> Platform::Async<void> {
    co_await db->refreshSharedStateAfterUndo();
  });
}

// Called from both bindings because either condition may be met last. If the load ends during
// onboarding, the first call does nothing, and the call after the switch to the working branch
// sends LinksReady. The linksReady test keeps later calls from sending it again.
void ContentView::letLinksThroughWhenReady() {
  if (gate_.id() == Branch::working && finishedSwiftDataSync_.value() && !store_.state().linksReady) {
    props_.store.send(AppFeature::LinksReady{});
  }
}

}  // namespace Vorna
