/*
 * Runs a session bus and a keyring daemon just for the tests and points DBUS_SESSION_BUS_ADDRESS
 * at that bus, so that libsecret in this process talks to it. The constructor calls start(), which
 * makes a folder, starts the bus, reads its address, starts the keyring on it and waits for its
 * name. A step that fails puts a text in reason_ and returns, and the constructor then calls
 * stop(), as the destructor does. The folder, the two process ids and addressSet_ record how far
 * the start came, so stop() undoes just that much.
 */
#include "platform/Tests/Keychain/PrivateSecretService.hpp"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How long a helper process may take to come up before the test is skipped. Not a timing test:
// only a bound on waiting for another program.
constexpr int startTimeoutMs = 10000;

// Looks through PATH as a shell would and gives the first match that may be executed, or nothing.
std::optional<std::string> findProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string paths = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= paths.size()) {
    // Without another colon, find() gives npos and the minimum turns that into the end of the
    // text. For "/a:/b" the parts are 0 to 2 and 3 to 5; start then becomes 6, past the size of 5,
    // and the loop ends.
    const std::size_t end = std::min(paths.find(':', start), paths.size());
    const fs::path candidate = fs::path(paths.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return std::nullopt;
}

// Closes what is still open when it goes out of scope. Whoever closes an end earlier must set it
// to -1, or the number is closed twice and may by then belong to another file.
struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int fds[2];
    // Close-on-exec keeps stray copies out of the children; the copies dup2 makes in spawn() do
    // not carry the flag. A keyring holding its own write end would never see the end of its
    // input.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// Starts `argv` with the given environment; `stdinFd` / `stdoutFd` become the child's standard
// input and output (-1: /dev/null). Only async-signal-safe calls run between fork and exec.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int stdinFd, int stdoutFd) {
  // The arrays are built before the fork because allocating is not async-signal-safe. They point
  // into args and env, which outlive the call to execve.
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // Taken before the fork so the child can compare. If the parent died before prctl took effect,
  // no signal would come, but getppid() has changed by then and the child exits.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(stdinFd >= 0 ? stdinFd : devNull, 0);
    ::dup2(stdoutFd >= 0 ? stdoutFd : devNull, 1);
    ::dup2(devNull, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (devNull >= 0) ::close(devNull);
  // This is -1 when the fork failed, so callers check for a value above 0. A failed execve shows
  // only later, as a child that exits.
  return pid;
}

// Ends the child and waits for it, so no zombie stays behind. The guard matters: kill() with 0 or
// -1 would signal a whole group or every process it may reach. Setting the id to -1 makes a second
// call do nothing.
void terminate(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  // A signal can interrupt the wait, which then has to be taken up again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

// Reads the first line the bus prints (its address), waiting at most the start timeout.
std::optional<std::string> readLine(int fd) {
  std::string line;
  char c = 0;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, startTimeoutMs) <= 0) return std::nullopt;
    // One byte at a time, so nothing after the line feed is taken from the pipe.
    const ssize_t n = ::read(fd, &c, 1);
    // The end of the stream before a line feed means that the program quit without giving its
    // address.
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
}

// Waits until `name` has an owner on the bus at `address`, on a private connection and main
// context of its own (so the process's shared session connection is left alone).
bool waitForName(const std::string& address, const char* name) {
  GMainContext* context = g_main_context_new();
  // GIO delivers the name watch to the context that is the thread's default when the watch is
  // made, so this must come first.
  g_main_context_push_thread_default(context);
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  bool appeared = false;
  bool timedOut = false;
  if (connection != nullptr) {
    // The watch also reports a name that already has an owner, so it does not matter whether the
    // daemon was quicker than this call.
    const guint watch = g_bus_watch_name_on_connection(
        connection, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer done) { *static_cast<bool*>(done) = true; },
        nullptr, &appeared, nullptr);
    // The loop below blocks until something happens; this source wakes it when the name does not
    // appear in time.
    GSource* timeout = g_timeout_source_new(startTimeoutMs);
    g_source_set_callback(
        timeout, [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &timedOut, nullptr);
    g_source_attach(timeout, context);
    while (!appeared && !timedOut) g_main_context_iteration(context, TRUE);
    // Both the timeout and the watch hold pointers to local flags, so they are removed before the
    // function returns.
    g_source_destroy(timeout);
    g_source_unref(timeout);
    g_bus_unwatch_name(watch);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  if (error != nullptr) g_error_free(error);
  // Runs what the closing left queued while the context still exists.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return appeared;
}

}  // namespace

PrivateSecretService::PrivateSecretService() {
  start();
  // The reason stays set after the clean-up, so the tests can read it and skip.
  if (!reason_.empty()) stop();
}

PrivateSecretService::~PrivateSecretService() { stop(); }

void PrivateSecretService::start() {
  const auto bus = findProgram("dbus-daemon");
  const auto keyring = findProgram("gnome-keyring-daemon");
  if (!bus || !keyring) {
    reason_ = "dbus-daemon or gnome-keyring-daemon is not installed";
    return;
  }
  // mkdtemp replaces the X characters in place, so it needs a string it may write to.
  std::string pattern = (fs::temp_directory_path() / "vorna-keyring-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    reason_ = "cannot make a temporary folder";
    return;
  }
  // Set only once the folder exists, because stop() deletes whatever this names.
  folder_ = pattern;
  std::error_code ignored;
  for (const char* sub : {"data", "run", "home", "bus"}) fs::create_directories(folder_ / sub, ignored);
  // The XDG rules ask for a runtime folder that only its owner can use.
  fs::permissions(folder_ / "run", fs::perms::owner_all, ignored);

  // A bus with no service files: nothing gets activated behind the test's back.
  const fs::path config = folder_ / "bus.conf";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // bus reads the file.
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir="
                        << (folder_ / "bus").string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n";

  Pipe busOut;
  if (!busOut.open()) {
    reason_ = "cannot make a pipe";
    return;
  }
  // With --nofork the bus stays the direct child, so its id is the one to signal and wait for. It
  // prints its address to descriptor 1, which spawn() has tied to the pipe.
  bus_ = spawn({*bus, "--config-file=" + config.string(), "--nofork", "--nopidfile", "--print-address=1"},
               {"PATH=/usr/bin:/bin"}, -1, busOut.write);
  ::close(busOut.write);
  // With the parent's copy closed, the bus holds the last write end, and readLine() sees the end
  // of the stream if it dies.
  busOut.write = -1;
  const auto address = bus_ > 0 ? readLine(busOut.read) : std::nullopt;
  if (!address || address->empty()) {
    reason_ = "the private session bus did not start";
    return;
  }

  Pipe password;
  if (!password.open()) {
    reason_ = "cannot make a pipe";
    return;
  }
  // The environment is built from scratch, so the daemon finds the private bus and keeps its files
  // in the temporary folder, away from the user's own keyring. --unlock makes it read the password
  // from standard input.
  keyring_ = spawn({*keyring, "--foreground", "--unlock", "--components=secrets"},
                   {"PATH=/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS=" + *address,
                    "XDG_DATA_HOME=" + (folder_ / "data").string(), "XDG_RUNTIME_DIR=" + (folder_ / "run").string(),
                    "HOME=" + (folder_ / "home").string()},
                   password.read, -1);
  constexpr std::string_view secret = "vorna-test-keyring";
  // The text is far smaller than a pipe's buffer, so this does not wait for the daemon to read.
  // The parent still holds the read end, so a daemon that has quit causes no SIGPIPE.
  const bool written = ::write(password.write, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
  ::close(password.write);
  // Closing the write end marks the end of the password.
  password.write = -1;
  if (keyring_ <= 0 || !written || !waitForName(*address, "org.freedesktop.secrets")) {
    reason_ = "gnome-keyring-daemon did not come up on the private bus";
    return;
  }

  // The environment changes last, once the service has answered, so a failed start leaves it as it
  // was. The old address must be kept before it is overwritten.
  if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) previousAddress_ = previous;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
  addressSet_ = true;
}

// Needs a start that succeeded, since libsecret finds the service through the session bus address.
// False means that nothing was locked, whichever step failed.
bool PrivateSecretService::lockDefaultCollection() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  if (service == nullptr) {
    if (error != nullptr) g_error_free(error);
    return false;
  }
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  bool locked = false;
  if (collection != nullptr) {
    // A list of one element on the stack, so there is no list to free afterwards.
    GList objects{collection, nullptr, nullptr};
    // The call returns how many objects it locked, so 0 counts as failure.
    locked = secret_service_lock_sync(service, &objects, nullptr, nullptr, &error) != 0;
    g_object_unref(collection);
  }
  if (error != nullptr) g_error_free(error);
  g_object_unref(service);
  return locked;
}

void PrivateSecretService::stop() {
  // Drops the process's cached service proxy before the bus goes away.
  if (addressSet_) secret_service_disconnect();
  // The keyring goes before the bus it is connected to, and both before their folder is deleted.
  terminate(keyring_);
  terminate(bus_);
  if (addressSet_) {
    if (previousAddress_) {
      ::setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_->c_str(), 1);
    } else {
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    // With this cleared, the ids at -1 and the folder name empty, the destructor can call stop()
    // again after a failed start.
    addressSet_ = false;
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    folder_.clear();
  }
}
