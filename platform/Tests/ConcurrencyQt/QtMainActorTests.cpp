/*
 * Runs a pool task that hops to the GUI thread and back while Qt's event loop is turning, and
 * records the kind of thread at each stage. The test's own thread is the GUI thread, so it must
 * enter exec() for the hop to be served.
 */
#include "platform/Concurrency/Asio.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"

#include <QCoreApplication>
#include <QThread>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using Platform::Async;

// A task on the pool hops onto the main actor, which is the GUI thread, and comes back to the pool.
Async<std::vector<std::string>> hopToMain(QThread* guiThread) {
  std::vector<std::string> seen;
  seen.push_back(QThread::currentThread() == guiThread ? "gui" : "pool");
  auto onMain = Platform::MainActor::run([guiThread] {
    EXPECT_TRUE(Platform::MainActor::isCurrent());
    return std::string(QThread::currentThread() == guiThread ? "gui" : "pool");
  });
  seen.push_back(co_await std::move(onMain));
  seen.push_back(QThread::currentThread() == guiThread ? "gui" : "pool");
  co_return seen;
}

TEST(QtMainActor, mainActorWorkRunsOnTheGuiThreadInsideQtsEventLoop) {
  int argc = 1;
  char name[] = "PlatformConcurrencyQtTests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  Platform::QtMainActor mainActor;
  EXPECT_TRUE(Platform::MainActor::isCurrent());

  auto task = Platform::spawn(hopToMain(app.thread()));
  // The quit is posted so that it runs inside exec(); one called before exec() had started would
  // have no effect.
  task.onFinish([] { Platform::MainActor::post([] { QCoreApplication::quit(); }); });
  app.exec();

  ASSERT_TRUE(task.isFinished());
  EXPECT_THAT(task.resultNow(), testing::ElementsAre("pool", "gui", "pool"));
}

}  // namespace
