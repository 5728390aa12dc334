#pragma once

namespace Vorna {

// `vorna intent add-task --ask`, the launcher's "Add a Task" action: a small window asks for the
// title, the task is added as `vorna intent add-task --title` adds it, and the confirmation or
// the error shows at once as a desktop notification.
struct AddTaskPrompt {
  static int run(int argc, char** argv);
};

}  // namespace Vorna
